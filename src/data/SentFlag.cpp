// The guarded sync flag: "S" only for a row that still holds the version the run read; the flag of each table.
// Talks to the ERP server (con) for catalogue flags, the shop server (con_externo) for customers and orders.
#include "data/SentFlag.h"

#include "data/Connection.h"
#include "data/ManyRows.h"
#include "data/Query.h"
#include "data/SqlBuilders.h"

namespace vitrana {

using namespace Qt::StringLiterals;

// The table, keys, columns and expressions are spliced into SQL text unquoted, so they must be
// names and SQL that the server accepts as written.
SentFlag::SentFlag(QString table, QStringList keys, QStringList columns, QStringList expressions)
    : m_table{std::move(table)}
    , m_keys{std::move(keys)}
    , m_columns{std::move(columns)}
    , m_expressions{std::move(expressions)}
{}

// For marcaSent with qualifier m the result is md5(concat(quote(m.codigo), quote(m.descricao)));
// the expressions follow the columns, each with %1 replaced by the qualifier.
QString SentFlag::version(const QString &qualifier) const
{
    // quote() writes NULL as the bare word and any value as a quoted literal, so no two rows of
    // different values give the same text.
    QStringList parts;
    for (const QString &column : m_columns)
        parts << u"quote(%1.%2)"_s.arg(qualifier, column);
    for (const QString &expression : m_expressions)
        parts << u"quote(%1)"_s.arg(expression.arg(qualifier));
    return u"md5(concat(%1))"_s.arg(parts.join(QLatin1String(", ")));
}

// For example, versionColumn("versao", "p") gives the digest over p's columns followed by " as
// versao", the name that markRow reads back by default.
QString SentFlag::versionColumn(const QString &name, const QString &qualifier) const
{
    return version(qualifier) + u" as "_s + name;
}

// The table name serves as qualifier because these statements name the table without an alias; for
// precoSent this gives "tabela = :tabela and produto = :produto and
// md5(concat(quote(items_tabela.valor))) = :versao".
QString SentFlag::rowWhere() const
{
    QStringList where;
    for (const QString &key : m_keys)
        where << u"%1 = :%1"_s.arg(key);
    where << version(m_table) + u" = :versao"_s;
    return where.join(QLatin1String(" and "));
}

QString SentFlag::updateSql() const
{
    return u"update %1 set sincronizado = 'S' where %2"_s.arg(m_table, rowWhere());
}

// The statement is closed first because it may still be open from earlier use; a count from
// execute above zero is taken to mean the row was flagged.
bool SentFlag::mark(Query &statement, const QList<Assignment> &keys, const Value &version) const
{
    statement.close();
    statement.setSql(updateSql());
    for (const Assignment &key : keys)
        statement.setParam(key.name, key.value);
    statement.setParam(u"versao"_s, version);
    return statement.execute() > 0;
}

// Uses the same row condition as mark plus a flag already at 'S'; the statement is left closed
// afterwards.
bool SentFlag::isMarked(Query &statement, const QList<Assignment> &keys, const Value &version) const
{
    statement.close();
    statement.setSql(u"select count(*) as marcado from %1 where %2 and sincronizado = 'S'"_s.arg(m_table, rowWhere()));
    for (const Assignment &key : keys)
        statement.setParam(key.name, key.value);
    statement.setParam(u"versao"_s, version);
    statement.open();
    const bool marked = statement.asInteger(u"marcado"_s) > 0;
    statement.close();
    return marked;
}

// The list must name its key columns as the keys are named and carry the version under name.
bool SentFlag::markRow(Query &statement, const Query &list, const QString &name) const
{
    QList<Assignment> keys;
    for (const QString &key : m_keys)
        keys << Assignment{key, list.value(key)};
    return mark(statement, keys, list.value(name));
}

qint64 SentFlag::markMany(Connection &connection, const QList<QList<Value>> &rows) const
{
    QList<QList<Value>> wanted;
    // The last entry of each row is its version; a NULL there means no row was read, so there is
    // nothing to compare against.
    for (const QList<Value> &row : rows)
        if (!std::holds_alternative<std::monostate>(row.last()))
            wanted << row;
    if (wanted.isEmpty())
        return 0;
    // Padded with repeats of the last entry, so that few statement texts exist.
    const qsizetype size = paddedCount(wanted.size());
    // Each repeat matches the same row as the last entry, so the padding flags no further rows.
    while (wanted.size() < size)
        wanted << wanted.last();
    const QString list = placeholders(size);
    QStringList where;
    QList<Value> params;
    // The plain key lists let the server find the rows by key before it digests them.
    for (qsizetype k = 0; k < m_keys.size(); ++k) {
        where << u"%1 in (%2)"_s.arg(m_keys[k], list);
        // Parameters follow the order of the text: each key's IN list takes that key's value from
        // every row, and the tuple list then takes each row whole.
        for (const QList<Value> &row : wanted)
            params << row[k];
    }
    where << u"(%1, %2) in (%3)"_s.arg(m_keys.join(QLatin1String(", ")), version(m_table),
                                       placeholders(size, m_keys.size() + 1));
    // For precoSent and two rows {t1, p1, v1} and {t2, p2, v2} with no padding, the condition is
    // "tabela in (?,?) and produto in (?,?) and (tabela, produto, md5(...)) in ((?,?,?),(?,?,?))"
    // and the parameters are t1, t2, p1, p2, t1, p1, v1, t2, p2, v2.
    for (const QList<Value> &row : wanted)
        params << row;
    const QString sql = u"update %1 set sincronizado = 'S' where %2"_s.arg(m_table, where.join(QLatin1String(" and ")));
    // All rows are flagged by one update, and the server's affected-row count is returned as the
    // number flagged.
    return connection.run(sql.toUtf8(), params).affectedRows;
}

const SentFlag &marcaSent()
{
    // Each flag is built on the first call and then shared by reference.
    static const SentFlag flag{u"marca"_s, {u"codigo"_s}, {u"codigo"_s, u"descricao"_s}};
    return flag;
}

const SentFlag &unidadeSent()
{
    static const SentFlag flag{u"unidade"_s, {u"codigo"_s}, {u"codigo"_s, u"descricao"_s}};
    return flag;
}

const SentFlag &grupoSent()
{
    static const SentFlag flag{u"grupo"_s, {u"codigo"_s}, {u"codigo"_s, u"descricao"_s}};
    return flag;
}

const SentFlag &subgrupoSent()
{
    static const SentFlag flag{u"subgrupo"_s, {u"codigo"_s}, {u"codigo"_s, u"grupo"_s, u"descricao"_s, u"ordenacao"_s}};
    return flag;
}

const SentFlag &produtoSent()
{
    static const SentFlag flag{u"produto"_s,
                               {u"codigo"_s},
                               {u"codigo"_s,
                                u"data"_s,
                                u"nome"_s,
                                u"descricao"_s,
                                u"observacao"_s,
                                u"marca"_s,
                                u"grupo"_s,
                                u"subgrupo"_s,
                                u"modelo"_s,
                                u"unidade"_s,
                                u"cod_barra"_s,
                                u"cod_gtin_ean"_s,
                                u"cod_fabrica"_s,
                                u"peso_bruto"_s,
                                u"altura"_s,
                                u"largura"_s,
                                u"comprimento"_s,
                                u"qtde_minima_ecomerce"_s,
                                u"mostrarnainternet"_s,
                                u"ativo"_s}};
    return flag;
}

const SentFlag &precoSent()
{
    // The price version covers only valor, so a change to any other column of the row leaves its
    // flag as it is.
    static const SentFlag flag{u"items_tabela"_s, {u"tabela"_s, u"produto"_s}, {u"valor"_s}};
    return flag;
}

const SentFlag &customerSent()
{
    // The expression digests each address of the customer and joins the digests in address_id
    // order, so adding, removing or changing an address changes the customer's version; with no
    // addresses the subquery gives NULL, which quote turns into the bare word.
    static const SentFlag flag{
        u"oc_customer"_s,
        {u"customer_id"_s},
        {u"customer_id"_s, u"language_id"_s, u"firstname"_s, u"lastname"_s, u"email"_s, u"telephone"_s, u"fax"_s,
         u"custom_field"_s, u"date_added"_s},
        {u"(select group_concat(md5(concat(quote(a.address_id), quote(a.company), quote(a.address_1), "
         "quote(a.address_2), quote(a.city), quote(a.postcode), quote(a.country_id), quote(a.zone_id), "
         "quote(a.custom_field))) order by a.address_id) from oc_address a where a.customer_id = %1.customer_id)"_s}};
    return flag;
}

const SentFlag &orderSent()
{
    // An order is found by order_id alone, and its version covers the order's own columns listed
    // here.
    static const SentFlag flag{u"oc_order"_s,
                               {u"order_id"_s},
                               {u"order_id"_s,
                                u"customer_id"_s,
                                u"language_id"_s,
                                u"date_added"_s,
                                u"date_modified"_s,
                                u"shipping_method"_s,
                                u"firstname"_s,
                                u"lastname"_s,
                                u"email"_s,
                                u"telephone"_s,
                                u"fax"_s,
                                u"custom_field"_s,
                                u"payment_company"_s,
                                u"payment_address_1"_s,
                                u"payment_address_2"_s,
                                u"payment_city"_s,
                                u"payment_postcode"_s,
                                u"payment_country"_s,
                                u"payment_country_id"_s,
                                u"payment_zone_id"_s,
                                u"payment_custom_field"_s}};
    return flag;
}

} // namespace vitrana
