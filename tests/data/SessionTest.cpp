// Each link's session: quoting, autocommit, lenient shop inserts and accented text.
#include "data/Cad.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Query.h"

#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace vitrana;
using namespace Qt::StringLiterals;

// The test first proves the failure: under ANSI_QUOTES the server reads "S" as a column name, so
// opening throws. Only after the ERP init runs on the same connection does the same text come back
// as the string S. The session keeps STRICT_TRANS_TABLES, so the init must drop just ANSI_QUOTES
// rather than replace the whole mode.
TEST(Session, ErpLinkReadsDoubleQuotedTextAsAStringEvenWhenTheServerUsesAnsiQuotes)
{
    test::TestDatabase db;
    // A session as a server configured with ANSI_QUOTES would start it.
    Connection con{u"con"_s, u"SET SESSION sql_mode = 'ANSI_QUOTES,STRICT_TRANS_TABLES'"_s};
    con.setServer(db.values());
    Query q{con, u"Qaux"_s, u"select \"S\" as v"_s};
    // Opening before the init shows that the mode is really in force; without this check the later
    // success would prove nothing.
    EXPECT_THROW(q.open(), DbError) << "\"S\" is an identifier under ANSI_QUOTES";

    // The init runs on con, the session q also uses, so the mode it sets is the one q's second
    // open sees.
    Query init{con, u"init"_s, Cad::erpSessionInit()};
    init.execute();
    q.open();
    EXPECT_EQ(q.asString(u"v"_s), u"S"_s);
    Query mode{con, u"mode"_s, u"select @@SESSION.sql_mode as m"_s};
    mode.open();
    // An init that assigned a fixed sql_mode would lose STRICT_TRANS_TABLES here and fail this
    // check.
    EXPECT_EQ(mode.asString(u"m"_s), u"STRICT_TRANS_TABLES"_s) << "the rest of the server's mode stays";
}

// Under a server whose default is autocommit off, a link's writes would wait in a transaction
// that the next reconnect throws away.
TEST(Session, BothLinksCommitEachStatementWhateverTheServersDefault)
{
    test::TestDatabase db;
    // InnoDB is transactional. Under MyISAM an uncommitted insert would be visible anyway, and the
    // test would pass without proving anything.
    db.exec(u"create table t (x int) engine=InnoDB"_s);
    int written = 0;
    // Each init text gets a fresh connection that starts with autocommit 0, but both write into
    // the same table. So written counts the rows committed so far: the first pass expects 1 and
    // the second expects 2.
    for (const QString &init : {Cad::erpSessionInit(), Cad::shopSessionInit()}) {
        SCOPED_TRACE(init.toStdString());
        Connection con{u"con"_s, u"SET SESSION autocommit = 0"_s};
        con.setServer(db.values());
        Query{con, u"init"_s, init}.execute();
        Query{con, u"query1"_s, u"insert into t values (1)"_s}.execute();
        // db.scalar reads through the fixture's own session. A row still in con's open transaction
        // would not count there, so the count shows that the init turned autocommit back on.
        EXPECT_EQ(db.scalar(u"select count(*) from t"_s), QString::number(++written)) << "seen by another session";
    }
}

TEST(Session, ShopLinkAcceptsRowsThatLeaveNotNullColumnsOut)
{
    test::TestDatabase db;
    // The description column is NOT NULL with no default, on a non-transactional MyISAM table.
    // Under a strict sql_mode, an insert that leaves it out fails. Otherwise MySQL stores the
    // implicit default, the empty string.
    db.exec(u"create table oc_category_description (category_id int not null, language_id int not null, "
            "name varchar(255) not null, description text not null, primary key (category_id, language_id)) "
            "engine=MyISAM default charset=utf8"_s);
    Connection con{u"con_externo"_s, Cad::shopSessionInit()};
    con.setServer(db.values());
    // The table starts empty, so this select finds no row, and the row read back at the end can
    // only come from post.
    Query q{con, u"grupo_subgrupo_externo"_s, u"select * from oc_category_description where category_id = :grupo"_s};
    q.setParamInt(u"grupo"_s, 7);
    q.open();
    q.edit();
    q.setInt(u"category_id"_s, 7);
    q.setInt(u"language_id"_s, 2);
    q.setText(u"name"_s, u"Grupo"_s);
    // description is never set, so the statement post writes leaves it out. The "[]" in the
    // expected text shows it was stored as an empty string.
    q.post();
    EXPECT_EQ(db.scalar(u"select concat(name, '[', description, ']') from oc_category_description"_s), u"Grupo[]"_s);
}

TEST(Session, AccentedTextSurvivesLatin1ErpToUtf8ShopAndBack)
{
    test::TestDatabase erp;
    test::TestDatabase shop;
    // The ERP table is latin1 and the shop table is utf8, so the text must be converted on each
    // side.
    erp.exec(u"create table marca (codigo int primary key, descricao varchar(50)) default charset=latin1"_s);
    shop.exec(
        u"create table oc_manufacturer (manufacturer_id int primary key, name varchar(64)) default charset=utf8"_s);
    // Every character here exists in latin1, so an exact round trip is possible: for example "ã"
    // is the single byte E3 in latin1 but C3 A3 in UTF-8.
    const QString text = u"Pão de Açúcar, coração, ÀÉÎÕÜ ç ñ º ª «»"_s;

    Connection con{u"con"_s, Cad::erpSessionInit()};
    con.setServer(erp.values());
    Connection con_externo{u"con_externo"_s, Cad::shopSessionInit()};
    con_externo.setServer(shop.values());

    Query write{con, u"w"_s, u"insert into marca values (1, :d)"_s};
    write.setParamText(u"d"_s, text);
    write.execute();
    // The server computes the latin1 bytes of the same text and compares hex strings. If the
    // session sent UTF-8 while declaring latin1, each accented letter would be stored as two
    // latin1 characters, and the hex would differ.
    EXPECT_EQ(erp.scalar(u"select hex(descricao) = hex(convert(_utf8mb4'%1' using latin1)) from marca"_s.arg(text)),
              u"1"_s)
        << "stored as latin1 bytes, not as UTF-8 mojibake";

    Query fromErp{con, u"qmarca"_s, u"select * from marca"_s};
    fromErp.open();
    Query toShop{con_externo, u"marca_externo"_s, u"select * from oc_manufacturer where manufacturer_id = 1"_s};
    toShop.open();
    toShop.edit();
    toShop.setInt(u"manufacturer_id"_s, 1);
    // The value crosses between two connections as a QString, so each link decodes and encodes in
    // its own charset.
    toShop.setText(u"name"_s, fromErp.asString(u"descricao"_s));
    toShop.post();
    EXPECT_EQ(shop.scalar(u"select name from oc_manufacturer"_s), text);

    Query fromShop{con_externo, u"q"_s, u"select name from oc_manufacturer"_s};
    fromShop.open();
    Query back{con, u"query1"_s, u"insert into marca values (2, :d)"_s};
    back.setParamText(u"d"_s, fromShop.asString(u"name"_s));
    back.execute();
    // Two rows now exist, and one distinct value means the text came back unchanged after going
    // latin1 to utf8 to latin1.
    EXPECT_EQ(erp.scalar(u"select count(distinct descricao) from marca"_s), u"1"_s);
    EXPECT_EQ(erp.scalar(u"select descricao from marca where codigo = 2"_s), text);
}
