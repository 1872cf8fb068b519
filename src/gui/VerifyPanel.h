#pragma once

#include "sync/verify/VerifyReport.h"

#include <QWidget>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace vitrana {

class Clock;
class Core;

/// The "Conferência" tab: the verification's report of both sides, as `--verify --verbose` prints
/// it, and the "Corrigir" button that marks the rows of the report shown for the next run.
class VerifyPanel : public QWidget
{
    Q_OBJECT

public:
    /// @p core and @p clock must outlive the panel.
    VerifyPanel(Core &core, Clock &clock, QWidget *parent = nullptr);

    /// "Conferir": verifies and shows the report; "Corrigir" is enabled when something differs.
    void verify();
    /// "Corrigir": marks the rows that differ in the report shown and adds what it marked.
    void repair();

    /// "Conferir", which reconnects the links: the window disables it during a run. ("Corrigir"
    /// acts on a report shown, and only between runs.)
    QPushButton *verifyButton() const { return m_verify; }

private:
    Core &m_core;
    Clock &m_clock;
    std::optional<VerifyReport> m_report;
    QPlainTextEdit *m_text{nullptr};
    QPushButton *m_verify{nullptr};
    QPushButton *m_repair{nullptr};
};

} // namespace vitrana
