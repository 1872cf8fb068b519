#pragma once

#include <QHash>
#include <QString>

namespace vitrana {

/// What runs remember across processes for one settings file, kept in the local store (which lies
/// above this library): the topics SaidOnce says once per settings file rather than on every run.
class RunMemory
{
public:
    virtual ~RunMemory() = default;
    /// The text last remembered under @p name; empty when none, or when nothing is kept.
    virtual QString recall(const QString &name) = 0;
    /// Remembers @p text under @p name. Never throws.
    virtual void remember(const QString &name, const QString &text) = 0;
};

/// What this process remembers, over the local store when one is set: what was recalled or
/// remembered once is not asked of the store again, and without a store the process keeps it.
class KeptMemory final : public RunMemory
{
public:
    /// The store behind; nullptr for none.
    void setStore(RunMemory *store) { m_store = store; }

    QString recall(const QString &name) override
    {
        if (const auto it = m_kept.constFind(name); it != m_kept.cend())
            return *it;
        const QString text = m_store ? m_store->recall(name) : QString{};
        if (!text.isEmpty())
            m_kept.insert(name, text);
        return text;
    }
    void remember(const QString &name, const QString &text) override
    {
        m_kept.insert(name, text);
        if (m_store)
            m_store->remember(name, text);
    }

    /// Keeps @p text under @p name in this process only: the store never sees it.
    void keepHere(const QString &name, const QString &text) { m_kept.insert(name, text); }

private:
    RunMemory *m_store{nullptr};
    QHash<QString, QString> m_kept;
};

} // namespace vitrana
