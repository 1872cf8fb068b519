// The log grid's book: the newest hundred rows and emptying on request.
#include "SyncFixture.h"

#include "sync/LogBook.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using LogBookTest = SyncFixture;

} // namespace

TEST_F(LogBookTest, ListsTheNewestHundredAndEmptiesOnRequest)
{
    // The book reads nothing on construction; only reload opens its list.
    LogBook book{cad, sync};
    EXPECT_FALSE(book.qlog().isOpen()) << "closed until the operator asks";
    // seq_1_to_130 is MariaDB's sequence table and yields 130 rows numbered 1 to 130.
    erp.exec(u"insert into log_monitor (data, hora, monitor, descricao) "
             "select current_date, current_time, 'VITRANA', concat('linha ', seq) from seq_1_to_130"_s);
    book.refresh();
    EXPECT_FALSE(book.qlog().isOpen()) << "the periodic refresh leaves a closed list closed";
    book.reload();
    // Only 100 of the 130 rows are listed, and the current row is 'linha 130', so the list starts
    // with the newest row.
    ASSERT_EQ(book.qlog().rowCount(), 100);
    EXPECT_EQ(book.qlog().asString(u"descricao"_s), u"linha 130"_s);

    log.gravalog(u"mais uma"_s);
    book.refresh();
    EXPECT_EQ(book.qlog().asString(u"descricao"_s), u"mais uma"_s);

    // The list was opened by reload, so the next refresh reopens it over the closed connection.
    cad.con.close(); // as every run's reconnection does, under the window
    book.refresh();
    ASSERT_TRUE(book.qlog().isOpen()) << "the refresh repairs a list that the operator had open";
    EXPECT_EQ(book.qlog().rowCount(), 100);

    // deleteAll empties log_monitor and also closes the list.
    book.deleteAll();
    EXPECT_FALSE(book.qlog().isOpen());
    EXPECT_EQ(erp.scalar(u"select count(*) from log_monitor"_s), u"0"_s);
}
