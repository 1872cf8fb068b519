// The "Conferência" tab: the verification's report of both sides, and "Corrigir" to mark what differs.
// Talks to the ERP server (con) and the shop server (con_externo) through ShopVerifier.
#include "gui/VerifyPanel.h"

#include "app/Core.h"
#include "app/Reports.h"
#include "sync/servers/RunLocks.h"
#include "sync/verify/ShopVerifier.h"
#include "text/Error.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vitrana {

using namespace Qt::StringLiterals;

VerifyPanel::VerifyPanel(Core &core, Clock &clock, QWidget *parent)
    : QWidget{parent}
    , m_core{core}
    , m_clock{clock}
{
    auto *layout = new QVBoxLayout{this};
    m_text = new QPlainTextEdit{this};
    m_text->setObjectName(u"memoconferencia"_s);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setPlaceholderText(u"\"Conferir\" compara o ERP e a loja sem gravar nada."_s);
    layout->addWidget(m_text, 1);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_verify = new QPushButton{u"Conferir"_s, this};
    m_verify->setObjectName(u"btconferir"_s);
    connect(m_verify, &QPushButton::clicked, this, &VerifyPanel::verify);
    row->addWidget(m_verify);
    m_repair = new QPushButton{u"Corrigir"_s, this};
    m_repair->setObjectName(u"btcorrigir"_s);
    m_repair->setEnabled(false);
    m_repair->setToolTip(u"Marca as linhas diferentes para a próxima sincronização"_s);
    connect(m_repair, &QPushButton::clicked, this, &VerifyPanel::repair);
    row->addWidget(m_repair);
    layout->addLayout(row);
}

void VerifyPanel::verify()
{
    if (m_core.synchronizer.isRunning())
        return;
    ShopVerifier verifier{m_core.cad, m_core.settings, m_core.log, m_clock};
    verifier.memory = &m_core.monitor;
    m_report = verifier.verify();
    m_text->setPlainText(verifyText(*m_report, -1).join(u'\n'));
    m_repair->setEnabled(!m_report->error && !m_report->inStep());
}

void VerifyPanel::repair()
{
    if (!m_report || m_core.synchronizer.isRunning())
        return;
    ShopVerifier verifier{m_core.cad, m_core.settings, m_core.log, m_clock};
    verifier.memory = &m_core.monitor;
    try {
        const std::optional<RepairOutcome> repaired = verifier.repair(*m_report);
        if (!repaired) {
            // Nothing marked: the report still holds and Corrigir may be pressed again.
            m_text->appendPlainText(RunLocks::busyMessage());
            return;
        }
        for (const QString &line : repaired->marked)
            m_text->appendPlainText(line);
        if (!repaired->marked.isEmpty())
            m_text->appendPlainText(u"A próxima sincronização envia ou recebe essas linhas de novo."_s);
        // Left as they are: marking them would import them a second time.
        for (const QString &line : repaired->apart)
            m_text->appendPlainText(line);
    } catch (const std::exception &e) {
        m_text->appendPlainText(u"Erro ao corrigir. Erro: "_s + errorText(e));
    }
    // The report shown is spent: the next one comes from "Conferir".
    m_report.reset();
    m_repair->setEnabled(false);
}

} // namespace vitrana
