// The reference lookup: an ERP neighbourhood, city or country found by its folded name, made when missing, or 0.
#include "SyncFixture.h"

#include "sync/imports/ReferenceLookup.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using ReferenceLookupTest = SyncFixture;

} // namespace

TEST_F(ReferenceLookupTest, FindsCreatesOrGivesZero)
{
    erp.exec(u"insert into BAIRRO (codigo, NOME, empresa) values (7, 'JARDIM AMeRICA', 9);"
             "insert into PAIS (codigo, NOME) values (1, 'BRASIL')"_s);
    settings.empresa = 3;

    // Known: its code, nothing created.
    EXPECT_EQ(buscacodigo(cad, settings, u"BAIRRO"_s, u"NOME"_s, u"jardim américa"_s), 7);
    EXPECT_EQ(erp.scalar(u"select count(*) from BAIRRO"_s), u"1"_s);

    // New neighbourhood: stored folded, with the configured company.
    const int bairro = buscacodigo(cad, settings, u"BAIRRO"_s, u"NOME"_s, u"d'Ávila"_s);
    EXPECT_GT(bairro, 7);
    EXPECT_EQ(erp.scalar(u"select concat(NOME, '|', empresa) from BAIRRO where codigo = %1"_s.arg(bairro)),
              u"D AVILA|3"_s);

    // New city: folded name and folded state; found again by name alone.
    const int cidade = buscacodigo(cad, settings, u"CIDADE"_s, u"NOME"_s, u"ribeirão preto"_s, u"UF"_s, u"sp"_s);
    EXPECT_GT(cidade, 0);
    EXPECT_EQ(erp.scalar(u"select concat(NOME, '|', UF, '|', empresa) from CIDADE"_s), u"RIBEIRaO PRETO|SP|3"_s);
    EXPECT_EQ(buscacodigo(cad, settings, u"CIDADE"_s, u"NOME"_s, u"Ribeirão Preto"_s, u"UF"_s, u"MG"_s), cidade);

    // Countries are only looked up.
    EXPECT_EQ(buscacodigo(cad, settings, u"PAIS"_s, u"NOME"_s, u"Brasil"_s), 1);
    EXPECT_EQ(buscacodigo(cad, settings, u"PAIS"_s, u"NOME"_s, u"Argentina"_s), 0);
    EXPECT_EQ(erp.scalar(u"select count(*) from PAIS"_s), u"1"_s);
}

TEST_F(ReferenceLookupTest, NamesWithQuotesAndBackslashesAreBoundNotSpliced)
{
    const int code = buscacodigo(cad, settings, u"BAIRRO"_s, u"NOME"_s, u"Vila \"Nova\" \\ 1' or '1'='1"_s);
    EXPECT_GT(code, 0);
    EXPECT_EQ(erp.scalar(u"select NOME from BAIRRO"_s), u"VILA  NOVA  \\ 1  OR  1 = 1"_s);
}
