#include "sync/verify/VerifyReport.h"

#include <algorithm>

namespace vitrana {

bool VerifyReport::inStep() const
{
    return !error && std::all_of(kinds.cbegin(), kinds.cend(), [](const Kind &k) { return k.differ == 0; });
}

QString VerifyReport::label(const QString &kind)
{
    static const QList<std::pair<QString, QString>> labels{
        {QStringLiteral("brands"), QStringLiteral("marcas")},
        {QStringLiteral("groups"), QStringLiteral("grupos")},
        {QStringLiteral("subgroups"), QStringLiteral("subgrupos")},
        {QStringLiteral("units"), QStringLiteral("unidades")},
        {QStringLiteral("products"), QStringLiteral("produtos")},
        {QStringLiteral("orders"), QStringLiteral("pedidos")},
        {QStringLiteral("customers"), QStringLiteral("clientes")},
        {QStringLiteral("status_pushes"), QStringLiteral("situações de pedidos")},
    };
    for (const auto &[name, text] : labels)
        if (name == kind)
            return text;
    return kind;
}

const VerifyReport::Kind *VerifyReport::kind(const QString &name) const
{
    const auto it = std::find_if(kinds.cbegin(), kinds.cend(), [&](const Kind &k) { return k.name == name; });
    return it == kinds.cend() ? nullptr : &*it;
}

} // namespace vitrana
