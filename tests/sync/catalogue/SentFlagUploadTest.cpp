// Catalogue rows that the ERP changes while the run is sending them: the change keeps the row's
// flag at "N", so the next run sends it. A trigger on the shop table written last for the row
// plays the operator who edits the ERP row at that moment.
#include "SyncFixture.h"

#include "sync/catalogue/CataloguePhases.h"

#include <ostream>

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

struct ChangeCase
{
    const char *name;
    void (*phase)(RunContext &);
    const char16_t *erpRows;     ///< ERP rows to send
    const char16_t *shopTable;   ///< shop table whose insert changes the ERP row
    const char16_t *change;      ///< the ERP statement the trigger runs; %1 is the ERP database
    const char16_t *flags;       ///< select of the ERP flags after the run
    const char16_t *flagsAfter;  ///< what that select gives after the first run
    const char16_t *sentValue;   ///< select (shop) of the value sent
    const char16_t *firstValue;  ///< what the shop holds after the first run
    const char16_t *secondValue; ///< ... and after the second
};

void PrintTo(const ChangeCase &c, std::ostream *out)
{
    *out << c.name;
}

class SentFlagUploadTest : public SyncFixture, public ::testing::WithParamInterface<ChangeCase>
{
protected:
    SentFlagUploadTest() { erp.exec(u"insert into parametros (empresa, cidade) values (1, 'Curitiba')"_s); }
};

} // namespace

TEST_P(SentFlagUploadTest, RowChangedWhileBeingSentKeepsItsFlagAndGoesOutNextRun)
{
    const ChangeCase &c = GetParam();
    erp.exec(QString::fromUtf16(c.erpRows));
    shop.exec(u"create trigger altera after insert on %1 for each row %2"_s.arg(QString::fromUtf16(c.shopTable),
                                                                                QString::fromUtf16(c.change).arg(
                                                                                    erp.name())));

    c.phase(context());
    EXPECT_EQ(erp.scalar(QString::fromUtf16(c.flags)), QString::fromUtf16(c.flagsAfter));
    EXPECT_EQ(shop.scalar(QString::fromUtf16(c.sentValue)), QString::fromUtf16(c.firstValue));

    shop.exec(u"drop trigger altera"_s);
    c.phase(context());
    EXPECT_EQ(shop.scalar(QString::fromUtf16(c.sentValue)), QString::fromUtf16(c.secondValue));
    QString allSent = QString::fromUtf16(c.flagsAfter);
    allSent.replace(u'N', u'S');
    EXPECT_EQ(erp.scalar(QString::fromUtf16(c.flags)), allSent);
}

INSTANTIATE_TEST_SUITE_P(
    Phases, SentFlagUploadTest,
    ::testing::Values(
        // Two rows: the one not touched is flagged as usual.
        ChangeCase{"Brand", sendBrands, u"insert into marca (codigo, descricao) values (5, 'Acme'), (6, 'Outra')",
                   u"oc_manufacturer_to_store",
                   u"update `%1`.marca set descricao = 'Acme Nova' where codigo = new.manufacturer_id and codigo = 5",
                   u"select group_concat(sincronizado order by codigo) from marca", u"N,S",
                   u"select name from oc_manufacturer where manufacturer_id = 5", u"Acme", u"Acme Nova"},
        ChangeCase{"Unit", sendUnits, u"insert into unidade (codigo, descricao) values (3, 'Quilo')",
                   u"oc_weight_class_description",
                   u"update `%1`.unidade set descricao = 'Quilograma' where codigo = new.weight_class_id",
                   u"select sincronizado from unidade", u"N", u"select title from oc_weight_class_description",
                   u"Quilo", u"Quilograma"},
        ChangeCase{"Group", sendGroups, u"insert into grupo (codigo, descricao) values (7, 'Tintas')", u"oc_category",
                   u"update `%1`.grupo set descricao = 'Tintas e Vernizes' where codigo = new.category_id",
                   u"select sincronizado from grupo", u"N", u"select name from oc_category_description", u"Tintas",
                   u"Tintas e Vernizes"},
        ChangeCase{"Subgroup", sendSubgroups,
                   u"insert into subgrupo (codigo, grupo, descricao) values (5, 12, 'Martelos')", u"oc_category",
                   u"update `%1`.subgrupo set descricao = 'Marretas' where codigo = 5",
                   u"select sincronizado from subgrupo", u"N", u"select name from oc_category_description", u"Martelos",
                   u"Marretas"},
        // A product has two flags: its own row and its price in the configured table.
        ChangeCase{"Product", sendProducts,
                   u"insert into produto (codigo, nome, grupo, mostrarnainternet) values (25, 'Serrote', 3, 'S');"
                   u"insert into items_tabela (produto, tabela, valor) values (25, 1, 19.9)",
                   u"oc_product_image", u"update `%1`.produto set nome = 'Serrote 22' where codigo = new.product_id",
                   u"select concat(p.sincronizado, i.sincronizado) from produto p join items_tabela i on i.produto = "
                   u"p.codigo",
                   u"NS", u"select name from oc_product_description", u"Serrote", u"Serrote 22"},
        ChangeCase{"Price", sendProducts,
                   u"insert into produto (codigo, nome, grupo, mostrarnainternet) values (25, 'Serrote', 3, 'S');"
                   u"insert into items_tabela (produto, tabela, valor) values (25, 1, 19.9)",
                   u"oc_product_image",
                   u"update `%1`.items_tabela set valor = 24.5 where produto = new.product_id and tabela = 1",
                   u"select concat(p.sincronizado, i.sincronizado) from produto p join items_tabela i on i.produto = "
                   u"p.codigo",
                   u"SN", u"select price from oc_product", u"19.9000", u"24.5000"}),
    [](const auto &info) { return std::string{info.param.name}; });
