// The desktop program: makes the application object, the data modules and the main window, runs the event loop.
// Talks to no server itself; the window's core and the REST module bound to "disparar" do.
#include "gui/Desktop.h"

#include "app/CommandLine.h"
#include "gui/Application.h"
#include "gui/Dialogs.h"
#include "gui/MainWindow.h"
#include "gui/MemTableModel.h"
#include "rest/CadE.h"
#include "sync/run/Clock.h"

#include <QApplication>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QTableView>
#include <QTranslator>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

QTableView *grid(const QString &name, MemTable &table, QWidget *parent)
{
    auto *view = new QTableView{parent};
    view->setObjectName(name);
    view->setModel(new MemTableModel{table, view});
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

} // namespace

void addRestGrids(MainWindow &window, CadE &cad_e)
{
    // The product list shows along the bottom of the "e-comerce" tab; the other tables of the
    // REST module have hidden grids, as in the window they come from.
    QWidget *tab = window.ecommerceTab();
    tab->layout()->addWidget(grid(u"DBGrid2"_s, cad_e.FDMemproduto(), tab));
    grid(u"DBGrid3"_s, cad_e.FDMematribute(), tab)->hide();
    grid(u"DBGrid4"_s, cad_e.FDMemdimensions(), tab)->hide();
    grid(u"DBGrid5"_s, cad_e.FDMempedido(), &window)->hide();
    window.setDisparar([&cad_e] { cad_e.atualizastatuspedido(); });
}

int runDesktop(int &argc, char **argv, const CommandLine &line)
{
    Application app{argc, argv};
    QApplication::setApplicationName(u"vitrana"_s);
    QApplication::setApplicationDisplayName(u"Vitrana"_s);
    // Hidden into the tray the program keeps running without any visible window.
    QApplication::setQuitOnLastWindowClosed(false);

    // The window speaks Brazilian Portuguese, Qt's own buttons ("Sim", "Não") and dates included;
    // the headless modes keep the C locale for what machines read.
    QLocale::setDefault(QLocale{QLocale::Portuguese, QLocale::Brazil});
    QTranslator qtTexts;
    if (qtTexts.load(QLocale{}, u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);

    Clock clock;
    Dialogs dialogs;
    MainWindow window{clock, dialogs, line.configPath};
    CadE cad_e{window.core().settings};
    addRestGrids(window, cad_e);
    QObject::connect(&window, &MainWindow::closed, &app, &QApplication::quit);
    window.start();
    window.showMaximized();
    return QApplication::exec();
}

} // namespace vitrana
