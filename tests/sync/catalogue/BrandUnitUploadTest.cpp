// Brands and units: first and repeated uploads, the unit language, errors in the middle of a list.
#include "SyncFixture.h"

#include "sync/catalogue/CataloguePhases.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using BrandUnitUploadTest = SyncFixture;

QString modeName(ShopMode mode)
{
    // Any mode other than OpenCart gets the WordPress label; the result feeds SCOPED_TRACE and the
    // gtest parameter names, so it must stay a plain identifier with no spaces.
    return mode == ShopMode::OpenCart ? u"OpenCart"_s : u"WordPress"_s;
}

/// Makes every insert of one row of a shop table fail with the message "recusado".
void refuseInsert(const TestDatabase &db, const QString &table, const QString &condition)
{
    // The condition is spliced in as raw SQL over the NEW row, for example new.manufacturer_id =
    // 3, and signal sqlstate '45000' aborts just that insert with the message 'recusado', which
    // the tests then expect as the failed row's text.
    db.exec(u"create trigger recusa before insert on %1 for each row "
            "if %2 then signal sqlstate '45000' set message_text = 'recusado'; end if"_s.arg(table, condition));
}

} // namespace

// Brand 5 is pending ('N') and brand 6 already synced ('S'), so only 5 should reach the shop,
// under manufacturer_id 5 with the ERP code repeated in the marca column.
TEST_F(BrandUnitUploadTest, RepeatedUploadRewritesTheSameRowsAndKeepsTheShopImage)
{
    for (const ShopMode mode : {ShopMode::OpenCart, ShopMode::WordPress}) {
        SCOPED_TRACE(modeName(mode).toStdString());
        // Both databases are reset at the top of each pass so the WordPress pass does not see rows
        // left by the OpenCart pass.
        shop.exec(u"delete from oc_manufacturer; delete from oc_manufacturer_to_store"_s);
        erp.exec(u"delete from marca; insert into marca (codigo, descricao, sincronizado) values "
                 "(5, 'Acme Ferramentas', 'N'), (6, 'Outra', 'S')"_s);

        sendBrands(context(mode));
        EXPECT_EQ(shop.scalar(u"select concat_ws('|', manufacturer_id, name, sort_order, marca, "
                              "ifnull(image, 'NULL')) from oc_manufacturer"_s),
                  u"5|Acme Ferramentas|0|5|NULL"_s);
        EXPECT_EQ(shop.scalar(u"select group_concat(concat(manufacturer_id, '/', store_id)) "
                              "from oc_manufacturer_to_store"_s),
                  u"5/0"_s);
        // Both flags read S: brand 5 was marked after its upload and brand 6 was never touched.
        EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado order by codigo) from marca"_s), u"S,S"_s);

        // The shop changes the brand and links it to another store; the ERP renames it.
        shop.exec(u"update oc_manufacturer set image = 'catalog/acme.png', sort_order = 4, name = 'x';"
                  "update oc_manufacturer_to_store set store_id = 3"_s);
        // Resetting the flag to 'N' is what makes brand 5 pending again; the rename alone would
        // not be sent.
        erp.exec(u"update marca set descricao = 'Acme', sincronizado = 'N' where codigo = 5"_s);
        sendBrands(context(mode));
        // The second upload puts the ERP name back and resets sort_order to 0 but leaves the image
        // the shop set, and it updates row 5 instead of adding another.
        EXPECT_EQ(shop.scalar(u"select group_concat(concat_ws('|', manufacturer_id, name, sort_order, image)) "
                              "from oc_manufacturer"_s),
                  u"5|Acme|0|catalog/acme.png"_s);
        // The store link the shop moved to store 3 is back to a single 5/0 row.
        EXPECT_EQ(shop.scalar(u"select group_concat(concat(manufacturer_id, '/', store_id)) "
                              "from oc_manufacturer_to_store"_s),
                  u"5/0"_s);
        EXPECT_EQ(erp.scalar(u"select sincronizado from marca where codigo = 5"_s), u"S"_s);
    }
}

TEST_F(BrandUnitUploadTest, ErrorOnTheThirdOfFiveBrandsFailsThatBrandAloneInBothModes)
{
    // The trigger is created once, before the loop, so it refuses brand 3 in both passes.
    refuseInsert(shop, u"oc_manufacturer"_s, u"new.manufacturer_id = 3"_s);
    for (const ShopMode mode : {ShopMode::OpenCart, ShopMode::WordPress}) {
        SCOPED_TRACE(modeName(mode).toStdString());
        shop.exec(u"delete from oc_manufacturer; delete from oc_category"_s);
        // Group 9 lets the test check that the phases after brands still run.
        erp.exec(u"delete from marca; delete from grupo; delete from log_monitor;"
                 "insert into marca (codigo, descricao) values (1, 'A'), (2, 'B'), (3, 'C'), (4, 'D'), (5, 'E');"
                 "insert into grupo (codigo, descricao) values (9, 'Grupo')"_s);
        // Statuses are cleared so the message checks below see only this pass's run.
        view.statuses.clear();
        syncTimer.stop();
        // The OpenCart pass uses the fixture as it is; only the WordPress pass switches mode.
        if (mode == ShopMode::WordPress)
            useWordPress();

        sync.requestRun();
        // Only brand 3 fails, reported with table marca, key "3" and the trigger's message; an
        // empty failedSteps and no brand error balloon show that a failed row does not fail the
        // whole brand step.
        EXPECT_EQ(sync.lastFailedRows(), (QList<FailedRow>{{u"marca"_s, u"3"_s, u"recusado"_s}}));
        EXPECT_TRUE(sync.lastSummary().failedSteps.isEmpty());
        EXPECT_TRUE(view.balloons().filter(u"Erro ao enviar marcas"_s).isEmpty());
        // Logged when it first fails; the WordPress run fails it again with the same message.
        EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor where descricao = 'marca 3: recusado'"_s),
                  mode == ShopMode::OpenCart ? u"1"_s : u"0"_s);
        // Brand 3 stays 'N' so a later run retries it, while 4 and 5 after it are still uploaded
        // and marked.
        EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado order by codigo) from marca"_s), u"S,S,N,S,S"_s);
        // The shop holds 1, 2, 4 and 5, so the list went on past the failing row.
        EXPECT_EQ(shop.scalar(u"select group_concat(manufacturer_id order by manufacturer_id) from oc_manufacturer"_s),
                  u"1,2,4,5"_s);
        EXPECT_EQ(erp.scalar(u"select sincronizado from grupo"_s), u"S"_s) << "the run goes on";
        // The completion message differs by mode: OpenCart reports data sync, WordPress reports
        // status update.
        EXPECT_TRUE(view.messages().contains(mode == ShopMode::OpenCart ? u"Sincronização de dados concluida!"_s
                                                                        : u"Atualização de situações concluida!"_s));
    }
}

TEST_F(BrandUnitUploadTest, WordPressOpensTheBrandListBeforeItsStartMessage)
{
    // Seen through a list that cannot be opened: the start message comes after the list in
    // WordPress mode only.
    erp.exec(u"drop table marca"_s);
    // With marca dropped, OpenCart emits its start message first and then the error balloon, whose
    // text starts with the fixed prefix followed by the database error.
    sync.requestRun();
    EXPECT_TRUE(view.messages().contains(u"Enviando marcas..."_s));
    EXPECT_TRUE(view.balloons().value(0).startsWith(u"Erro ao enviar marcas. Erro: "_s));

    view.statuses.clear();
    useWordPress();
    sync.requestRun();
    // In WordPress mode opening the list fails before the start message is shown, yet the run goes
    // on to the groups.
    EXPECT_FALSE(view.messages().contains(u"Enviando marcas..."_s));
    EXPECT_TRUE(view.balloons().value(0).startsWith(u"Erro ao enviar marcas. Erro: "_s));
    EXPECT_TRUE(view.messages().contains(u"Enviando grupos..."_s));
}

// One case gives the shop mode, the language set in settings and the language_id expected on
// written rows; the WordPress case expects 2 while 1 is configured, so there the written language
// does not follow the setting.
struct UnitCase
{
    ShopMode mode;
    int linguagem;       ///< configured shop language
    int writtenLanguage; ///< what the unit row must carry
};

class BrandUnitUploadLanguageTest : public SyncFixture, public ::testing::WithParamInterface<UnitCase>
{};

TEST_P(BrandUnitUploadLanguageTest, RepeatedUploadUpdatesTheRowItWroteBefore)
{
    const UnitCase c = GetParam();
    settings.linguagem = c.linguagem;
    erp.exec(u"insert into unidade (codigo, descricao) values (3, 'Quilograma'), (4, 'UN')"_s);

    // Each unit gets weight_class_id equal to its ERP code, the unit column takes the first four
    // characters of the description ('Quilograma' gives 'Quil', 'UN' stays whole), and unidade
    // carries the code.
    sendUnits(context(c.mode));
    EXPECT_EQ(shop.scalar(u"select group_concat(concat_ws('|', weight_class_id, language_id, title, unit, unidade) "
                          "order by weight_class_id) from oc_weight_class_description"_s),
              u"3|%1|Quilograma|Quil|3,4|%1|UN|UN|4"_s.arg(c.writtenLanguage));
    EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado) from unidade"_s), u"S,S"_s);

    erp.exec(u"update unidade set descricao = 'Quilo', sincronizado = 'N' where codigo = 3"_s);
    // After the rename the result still holds two rows, so the second upload updated the row it
    // wrote before rather than adding one; 'Quilo' also gives 'Quil'.
    sendUnits(context(c.mode));
    EXPECT_EQ(shop.scalar(u"select group_concat(concat_ws('|', weight_class_id, language_id, title, unit) "
                          "order by weight_class_id) from oc_weight_class_description"_s),
              u"3|%1|Quilo|Quil,4|%1|UN|UN"_s.arg(c.writtenLanguage));
    EXPECT_EQ(erp.scalar(u"select group_concat(sincronizado) from unidade"_s), u"S,S"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, BrandUnitUploadLanguageTest,
    ::testing::Values(UnitCase{ShopMode::OpenCart, 2, 2}, UnitCase{ShopMode::OpenCart, 1, 1},
                      UnitCase{ShopMode::WordPress, 1, 2}),
    [](const ::testing::TestParamInfo<UnitCase> &info) {
        // Names come out as OpenCartConfigured2, OpenCartConfigured1 and WordPressConfigured1, one
        // per case.
        return (modeName(info.param.mode) + u"Configured"_s + QString::number(info.param.linguagem)).toStdString();
    });

TEST_F(BrandUnitUploadTest, RowsInBothLanguagesUpdateTheConfiguredOneAndKeepTheOther)
{
    // A shop that already describes the unit in language 2 as well: the configured language's row
    // is the one written, the other is left as it is, and no key is violated.
    settings.linguagem = 1;
    // Language 1 already has an old row for unit 3, so the upload must update it; inserting again
    // would break the description key.
    shop.exec(u"insert into oc_weight_class_description (weight_class_id, language_id, title, unit) values "
              "(3, 2, 'Kilogram', 'kg'), (3, 1, 'Antigo', 'An')"_s);
    erp.exec(u"insert into unidade (codigo, descricao) values (3, 'Quilograma')"_s);
    sendUnits(context(ShopMode::OpenCart));
    EXPECT_EQ(shop.scalar(u"select group_concat(concat_ws('|', language_id, title, unit) order by language_id) "
                          "from oc_weight_class_description"_s),
              u"1|Quilograma|Quil,2|Kilogram|kg"_s);
}

TEST_F(BrandUnitUploadTest, ARowOnlyInTheLookupLanguageIsKeptAndTheConfiguredLanguageAdded)
{
    settings.linguagem = 1;
    // Only a language 2 row exists, so the configured language 1 row must be inserted while the
    // existing row is kept unchanged.
    shop.exec(u"insert into oc_weight_class_description (weight_class_id, language_id, title, unit) values "
              "(3, 2, 'Kilogram', 'kg')"_s);
    erp.exec(u"insert into unidade (codigo, descricao) values (3, 'Quilograma')"_s);
    sendUnits(context(ShopMode::OpenCart));
    EXPECT_EQ(shop.scalar(u"select group_concat(concat_ws('|', language_id, title, unit) order by language_id) "
                          "from oc_weight_class_description"_s),
              u"1|Quilograma|Quil,2|Kilogram|kg"_s);
}

TEST_F(BrandUnitUploadTest, ThirtyCharacterDescriptionGoesWholeToTitle)
{
    const QString thirty = u"Caixa com doze unidades grande"_s;
    // The assert fails at once if someone edits the literal, since the point is that exactly 30
    // characters fit whole into title while unit still takes just 'Caix'.
    ASSERT_EQ(thirty.size(), 30);
    erp.exec(u"insert into unidade (codigo, descricao) values (8, '%1')"_s.arg(thirty));
    sendUnits(context(ShopMode::OpenCart));
    EXPECT_EQ(shop.scalar(u"select concat_ws('|', title, unit) from oc_weight_class_description"_s),
              thirty + u"|Caix"_s);
}

TEST_F(BrandUnitUploadTest, EmptyListsShowTheStartMessageAndAProgressMaximumOfZero)
{
    // Each entry pairs a phase function with the start message and label it must show.
    const struct
    {
        void (*phase)(RunContext &);
        QString message;
        QString label;
    } phases[] = {
        {sendBrands, u"Enviando marcas..."_s, u"MARCA"_s},
        {sendGroups, u"Enviando grupos..."_s, u"GRUPO"_s},
        {sendSubgroups, u"Enviando subgrupos..."_s, u"SUB GRUPO"_s},
        {sendUnits, u"Enviando unidades..."_s, u"UNIDADE"_s},
        {sendProducts, u"Enviando produtos..."_s, u"PRODUTO"_s},
    };
    for (const ShopMode mode : {ShopMode::OpenCart, ShopMode::WordPress}) {
        for (const auto &p : phases) {
            SCOPED_TRACE((modeName(mode) + u' ' + p.label).toStdString());
            view.statuses.clear();
            // Position and maximum start at 7 so the zeros checked below prove the phase reset
            // them itself.
            view.position = 7;
            view.maximum = 7;
            // Nothing is inserted in this test, so each phase meets its list as the fixture leaves
            // it.
            p.phase(context(mode));
            // Exactly one status, with no balloon, means an empty list shows only its start
            // message and raises no error.
            ASSERT_EQ(view.statuses.size(), 1);
            EXPECT_EQ(view.statuses[0].message, p.message);
            EXPECT_EQ(view.statuses[0].label, p.label);
            EXPECT_FALSE(view.statuses[0].balloon);
            EXPECT_EQ(view.position, 0);
            EXPECT_EQ(view.maximum, 0);
        }
    }
}
