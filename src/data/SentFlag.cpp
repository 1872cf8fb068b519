#include "data/SentFlag.h"

#include "data/Query.h"

namespace vitrana {

namespace {

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromLatin1(name);
    return out;
}

} // namespace

SentFlag::SentFlag(QString table, QStringList keys, QStringList columns, QStringList expressions)
    : m_table{std::move(table)}
    , m_keys{std::move(keys)}
    , m_columns{std::move(columns)}
    , m_expressions{std::move(expressions)}
{
}

QString SentFlag::version(const QString &qualifier) const
{
    // quote() writes NULL as the bare word and any value as a quoted literal, so no two rows of
    // different values give the same text.
    QStringList parts;
    for (const QString &column : m_columns)
        parts << QStringLiteral("quote(%1.%2)").arg(qualifier, column);
    for (const QString &expression : m_expressions)
        parts << QStringLiteral("quote(%1)").arg(expression.arg(qualifier));
    return QStringLiteral("md5(concat(%1))").arg(parts.join(QLatin1String(", ")));
}

QString SentFlag::versionColumn(const QString &name, const QString &qualifier) const
{
    return version(qualifier) + QStringLiteral(" as ") + name;
}

QString SentFlag::updateSql() const
{
    QStringList where;
    for (const QString &key : m_keys)
        where << QStringLiteral("%1 = :%1").arg(key);
    where << version(m_table) + QStringLiteral(" = :versao");
    return QStringLiteral("update %1 set sincronizado = 'S' where %2").arg(m_table, where.join(QLatin1String(" and ")));
}

bool SentFlag::mark(Query &statement, const QList<Assignment> &keys, const Value &version) const
{
    statement.close();
    statement.setSql(updateSql());
    for (const Assignment &key : keys)
        statement.setParam(key.name, key.value);
    statement.setParam(QStringLiteral("versao"), version);
    return statement.execute() > 0;
}

bool SentFlag::markRow(Query &statement, const Query &list, const QString &name) const
{
    QList<Assignment> keys;
    for (const QString &key : m_keys)
        keys << Assignment{key, list.value(key)};
    return mark(statement, keys, list.value(name));
}

const SentFlag &marcaSent()
{
    static const SentFlag flag{QStringLiteral("marca"), names({"codigo"}), names({"codigo", "descricao"})};
    return flag;
}

const SentFlag &unidadeSent()
{
    static const SentFlag flag{QStringLiteral("unidade"), names({"codigo"}), names({"codigo", "descricao"})};
    return flag;
}

const SentFlag &grupoSent()
{
    static const SentFlag flag{QStringLiteral("grupo"), names({"codigo"}), names({"codigo", "descricao"})};
    return flag;
}

const SentFlag &subgrupoSent()
{
    static const SentFlag flag{QStringLiteral("subgrupo"), names({"codigo"}),
                               names({"codigo", "grupo", "descricao", "ordenacao"})};
    return flag;
}

const SentFlag &produtoSent()
{
    static const SentFlag flag{
        QStringLiteral("produto"), names({"codigo"}),
        names({"codigo", "data", "nome", "descricao", "observacao", "marca", "grupo", "subgrupo", "modelo", "unidade",
               "cod_barra", "cod_gtin_ean", "cod_fabrica", "peso_bruto", "altura", "largura", "comprimento",
               "qtde_minima_ecomerce", "mostrarnainternet", "ativo"})};
    return flag;
}

const SentFlag &precoSent()
{
    static const SentFlag flag{QStringLiteral("items_tabela"), names({"tabela", "produto"}), names({"valor"})};
    return flag;
}

const SentFlag &customerSent()
{
    static const SentFlag flag{
        QStringLiteral("oc_customer"), names({"customer_id"}),
        names({"customer_id", "language_id", "firstname", "lastname", "email", "telephone", "fax", "custom_field",
               "date_added"}),
        {QStringLiteral("(select group_concat(md5(concat(quote(a.address_id), quote(a.company), quote(a.address_1), "
                        "quote(a.address_2), quote(a.city), quote(a.postcode), quote(a.country_id), quote(a.zone_id), "
                        "quote(a.custom_field))) order by a.address_id) from oc_address a "
                        "where a.customer_id = %1.customer_id)")}};
    return flag;
}

const SentFlag &orderSent()
{
    static const SentFlag flag{
        QStringLiteral("oc_order"), names({"order_id"}),
        names({"order_id", "customer_id", "language_id", "date_added", "date_modified", "shipping_method", "firstname",
               "lastname", "email", "telephone", "fax", "custom_field", "payment_company", "payment_address_1",
               "payment_address_2", "payment_city", "payment_postcode", "payment_country", "payment_country_id",
               "payment_zone_id", "payment_custom_field"})};
    return flag;
}

} // namespace vitrana
