// The expected indexes: which columns a database leaves without one, the statements that add
// them, the files of db/ that hold those statements, and the lists that lean on them.
#include "SyncFixture.h"

#include "data/Cad.h"
#include "data/Query.h"
#include "data/SqlParams.h"
#include "sync/run/RowKinds.h"
#include "sync/servers/ExpectedIndexes.h"

#include <QFile>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using ExpectedIndexesTest = SyncFixture;

/// "table.column" of each index, in order.
QStringList named(const QList<ExpectedIndex> &indexes)
{
    QStringList out;
    for (const ExpectedIndex &index : indexes)
        out << index.table + u'.' + index.column;
    return out;
}

/// The indexes of @p db, as "table.index:column@position" lines.
QString indexList(const TestDatabase &db)
{
    return db.scalar(u"set statement group_concat_max_len = 1048576 for select group_concat(concat(TABLE_NAME, '.', "
                     "INDEX_NAME, ':', COLUMN_NAME, '@', SEQ_IN_INDEX) order by TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX) "
                     "from information_schema.STATISTICS where TABLE_SCHEMA = database()"_s);
}

} // namespace

TEST_F(ExpectedIndexesTest, AColumnThatBeginsNoIndexIsNamedWithTheStatementThatAddsIt)
{
    // The fixture's databases have the files of db/ applied: nothing is missing.
    EXPECT_EQ(named(missingIndexes(cad.con, IndexSide::Erp)), QStringList{});
    EXPECT_EQ(named(missingIndexes(cad.con_externo, IndexSide::Shop)), QStringList{});

    erp.exec(u"drop index marca_sincronizado on marca;"
             "create index marca_descricao on marca (descricao, sincronizado);" // second column: no help
             "drop index produto_sincronizado on produto;"
             "create index produto_flag_grupo on produto (sincronizado, grupo);" // first column: enough
             "drop index cliente_cpf on cliente;"
             "drop index pedido_sincronizado on pedido;"
             "drop table est_items"_s); // a table the ERP lacks is no concern of the check
    shop.exec(
        u"drop index oc_order_sincronizado on oc_order; drop index oc_order_history_order_id on oc_order_history"_s);

    const QList<ExpectedIndex> erpMissing = missingIndexes(cad.con, IndexSide::Erp);
    EXPECT_EQ(named(erpMissing), (QStringList{u"marca.sincronizado"_s, u"pedido.sincronizado"_s, u"cliente.cpf"_s}));
    const QList<ExpectedIndex> shopMissing = missingIndexes(cad.con_externo, IndexSide::Shop);
    EXPECT_EQ(named(shopMissing), (QStringList{u"oc_order.sincronizado"_s, u"oc_order_history.order_id"_s}));
    ASSERT_EQ(erpMissing.size(), 3);
    ASSERT_EQ(shopMissing.size(), 2);
    EXPECT_EQ(erpMissing[0].statement(), u"CREATE INDEX marca_sincronizado ON marca (sincronizado)"_s);
    EXPECT_EQ(erpMissing[1].statement(), u"CREATE INDEX pedido_sincronizado ON pedido (sincronizado, id_integracao)"_s);
    EXPECT_EQ(missingIndexWarning(erpMissing[2]),
              u"Coluna sem índice no banco do ERP: cliente.cpf; cada linha sincronizada lê a tabela inteira para achar "
              "a sua. Para criar o índice: CREATE INDEX cliente_cpf ON cliente (cpf);"_s);
    EXPECT_EQ(missingIndexWarning(shopMissing[0]),
              u"Coluna sem índice no banco da loja: oc_order.sincronizado; cada sincronização lê a tabela inteira "
              "para achar o que mudou. Para criar o índice: CREATE INDEX oc_order_sincronizado ON oc_order "
              "(sincronizado, date_added);"_s);

    // Each statement named adds what it says, and the column is covered again.
    for (const ExpectedIndex &index : erpMissing)
        erp.exec(index.statement());
    for (const ExpectedIndex &index : shopMissing)
        shop.exec(index.statement());
    EXPECT_EQ(named(missingIndexes(cad.con, IndexSide::Erp)), QStringList{});
    EXPECT_EQ(named(missingIndexes(cad.con_externo, IndexSide::Shop)), QStringList{});
}

TEST_F(ExpectedIndexesTest, TheFilesAddEachMissingIndexOnceAndMayRunAgain)
{
    erp.exec(u"drop index marca_sincronizado on marca; drop index bairro_nome on BAIRRO;"
             "create index produto_flag_grupo on produto (sincronizado, grupo)"_s);
    shop.exec(u"drop index oc_customer_sincronizado on oc_customer"_s);
    const QString erpBefore = indexList(erp);
    erp.load(u"erp-indexes.sql"_s);
    shop.load(u"shop-indexes.sql"_s);
    EXPECT_EQ(named(missingIndexes(cad.con, IndexSide::Erp)), QStringList{});
    EXPECT_EQ(named(missingIndexes(cad.con_externo, IndexSide::Shop)), QStringList{});
    // Only the two dropped came back: a column that begins some index gets no second one.
    EXPECT_EQ(indexList(erp).split(u',').size(), erpBefore.split(u',').size() + 2);
    const QString erpAfter = indexList(erp);
    const QString shopAfter = indexList(shop);
    erp.load(u"erp-indexes.sql"_s);
    shop.load(u"shop-indexes.sql"_s);
    EXPECT_EQ(indexList(erp), erpAfter);
    EXPECT_EQ(indexList(shop), shopAfter);
}

TEST(ExpectedIndexes, EachStatementIsInTheFileOfItsSide)
{
    for (const auto &[side, file] :
         {std::pair{IndexSide::Erp, "erp-indexes.sql"}, std::pair{IndexSide::Shop, "shop-indexes.sql"}}) {
        QFile sql{QString::fromUtf8(VITRANA_SCHEMA_DIR "/") + QString::fromLatin1(file)};
        ASSERT_TRUE(sql.open(QIODevice::ReadOnly)) << file;
        const QString text = QString::fromUtf8(sql.readAll());
        for (const ExpectedIndex &index : expectedIndexes(side)) {
            EXPECT_TRUE(text.contains(u'\'' + index.statement() + u'\''))
                << file << ": " << index.statement().toStdString();
            EXPECT_TRUE(text.contains(u"TABLE_NAME = '%1' AND COLUMN_NAME = '%2'"_s.arg(index.table, index.column)))
                << file << ": " << index.table.toStdString() << "." << index.column.toStdString();
        }
        EXPECT_EQ(text.count(u"'CREATE INDEX"_s), expectedIndexes(side).size()) << file;
    }
}

// With the expected indexes, every list a run reads finds its rows through one: on tables of
// handled rows the server plans no read of a whole table. A list that no index can serve (an `or`
// across two tables) reads every row of the store on every run, idle ones included.
TEST_F(ExpectedIndexesTest, EveryListOfARunFindsItsRowsThroughAnIndex)
{
    erp.exec(u"insert into marca (codigo, descricao, sincronizado) select seq, 'M', 'S' from seq_1_to_3000;"
             "insert into unidade (codigo, descricao, sincronizado) select seq, 'U', 'S' from seq_1_to_3000;"
             "insert into grupo (codigo, descricao, sincronizado) select seq, 'G', 'S' from seq_1_to_3000;"
             "insert into subgrupo (codigo, grupo, descricao, sincronizado) select seq, seq, 'S', 'S' "
             "from seq_1_to_3000;"
             "insert into produto (codigo, nome, modelo, sincronizado) select seq, 'P', seq % 5, 'S' "
             "from seq_1_to_3000;"
             "insert into items_tabela (produto, tabela, valor, sincronizado) select seq, 1 + seq % 2, 5, 'S' "
             "from seq_1_to_3000;"
             "insert into est_items (produto, quantidade) select seq, 1 from seq_1_to_3000;"
             "insert into modelo (codigo, descricao) select seq, 'M' from seq_1_to_5;"
             // The ERP's own orders keep a 0 flag for ever; the shop's are pushed.
             "insert into pedido (codigo, id_integracao, orcamento, usuario, empresa, tipomovimento, status, "
             "sincronizado) select seq, if(seq % 3 = 0, 0, seq), seq, 1, 1, 1, 'F', if(seq % 3 = 0, 0, 1) "
             "from seq_1_to_3000;"
             "analyze table marca, unidade, grupo, subgrupo, produto, items_tabela, est_items, modelo, pedido"_s);
    shop.exec(u"set session sql_mode = 'NO_ENGINE_SUBSTITUTION';"
              "insert into oc_customer (customer_id, language_id, firstname, sincronizado) select seq, 1, 'C', 'S' "
              "from seq_1_to_3000;"
              "insert into oc_order (order_id, customer_id, language_id, order_status_id, sincronizado) "
              "select seq, seq, 1, 2, 'S' from seq_1_to_3000;"
              "analyze table oc_customer, oc_order"_s);
    for (const RowKindEntry &kind : rowKinds()) {
        SCOPED_TRACE(kind.key.toStdString());
        const Query &list = cad.*kind.list;
        Query explain{list.connection(), u"explicacao"_s, u"explain "_s + list.sql()};
        for (const QString &name : parseSql(list.sql()).names)
            explain.setParamInt(name, 1);
        explain.open();
        QStringList whole;
        for (explain.first(); !explain.eof(); explain.next()) {
            const QString table = explain.asString(u"table"_s);
            // The union's own result is read whole by design: it holds only what the selects found.
            if (explain.asString(u"type"_s) == u"ALL"_s && !table.startsWith(u"<union"_s))
                whole << table;
        }
        EXPECT_EQ(whole, QStringList{}) << "read whole: " << list.sql().toStdString();
    }
}
