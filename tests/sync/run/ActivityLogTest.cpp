// The activity log table: text stored verbatim, too long refused, status to the view.
#include "SyncFixture.h"

#include "data/DbError.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

using ActivityLogTest = SyncFixture;

} // namespace

TEST_F(ActivityLogTest, StoresQuotesAndBackslashesVerbatimWithTheServersDate)
{
    const QString text = u"Valor 'O''Brien' \"duplo\" C:\\caminho\\ ; drop table log_monitor; --"_s;
    log.gravalog(text);
    EXPECT_EQ(erp.scalar(u"select descricao from log_monitor"_s), text);
    EXPECT_EQ(erp.scalar(u"select monitor from log_monitor"_s), u"VITRANA"_s);
    EXPECT_EQ(erp.scalar(u"select data = current_date and abs(timediff(hora, current_time)) < 60 from log_monitor"_s),
              u"1"_s);
}

TEST_F(ActivityLogTest, TooLongAMessageIsRefusedByTheServerNotCutByUs)
{
    const QString exact(3000, u'x');
    log.gravalog(exact);
    EXPECT_EQ(erp.scalar(u"select length(descricao) from log_monitor"_s), u"3000"_s);
    // The ERP link keeps the server's (strict) mode: an over-long text is an error, not a silent cut.
    EXPECT_THROW(log.gravalog(QString(3001, u'y')), DbError);
}

TEST_F(ActivityLogTest, MostrastatusGoesToTheView)
{
    log.mostrastatus(u"Enviando marcas..."_s, u"MARCA"_s, false);
    ASSERT_EQ(view.statuses.size(), 1);
    EXPECT_EQ(view.statuses[0].message, u"Enviando marcas..."_s);
    EXPECT_EQ(view.statuses[0].label, u"MARCA"_s);
    EXPECT_FALSE(view.statuses[0].balloon);
}
