// What counts as the shop's cancellation of an imported order, how it is worded, and what the push makes of it.
#include "sync/imports/ShopCancellation.h"
#include "config/Settings.h"
#include "sync/imports/StatusPush.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vitrana;
using namespace Qt::StringLiterals;

// The statuses left out of the import mean a cancellation, except one this program pushes itself:
// the shop holds it because we wrote it.
TEST(ShopCancellation, TheIgnoredStatusesLessTheOnesThePushWrites)
{
    const struct
    {
        const char *name;
        const char16_t *ignored; ///< SITUACOES_IGNORADAS
        int finished;            ///< SITUACAOFINALIZADO
        int sent;                ///< SITUACAOENVIADO
        int sentShop;            ///< SITUACAOENVIADOEXT
        QList<int> cancelled;
    } cases[] = {
        {"the default", u"", 5, 3, 2, {7, 8, 10, 11, 12, 13, 14, 16}},
        {"the finished status among them", u"", 7, 3, 2, {8, 10, 11, 12, 13, 14, 16}},
        {"the sent status among them", u"", 5, 3, 11, {7, 8, 10, 12, 13, 14, 16}},
        {"the sent push switched off", u"", 5, 0, 11, {7, 8, 10, 11, 12, 13, 14, 16}},
        {"listed", u"9, 4", 5, 3, 2, {4, 9}},
        {"none", u"NENHUMA", 5, 3, 2, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Settings s;
        s.situacoesIgnoradas = QString::fromUtf16(c.ignored);
        s.situacaofinalizado = c.finished;
        s.enviado = c.sent;
        s.enviadoexterno = c.sentShop;
        EXPECT_EQ(shopCancelledStatuses(s), c.cancelled);
    }
}

// Named while the ERP order stands, in words that say how it stands there; settled once the ERP's
// staff cancelled it too.
TEST(ShopCancellation, AnErpOrderThatStandsIsNamedWithItsState)
{
    const QList<int> cancelled{7, 11};
    const struct
    {
        const char16_t *status; ///< pedido.status
        qint64 shopStatus;
        const char16_t *line; ///< empty: not a cancellation to name
    } cases[] = {
        {u"A", 11, u"pedido 40 da loja: cancelado na loja depois de importado; no ERP o pedido 12 está em aberto"},
        {u"", 7, u"pedido 40 da loja: cancelado na loja depois de importado; no ERP o pedido 12 está em aberto"},
        {u"F", 7, u"pedido 40 da loja: cancelado na loja depois de importado; no ERP o pedido 12 está finalizado"},
        {u"C", 11, u""},
        {u"A", 2, u""},
        {u"F", 5, u""},
    };
    for (const auto &c : cases) {
        HeldOrder erp;
        erp.codigo = 12;
        erp.status = QString::fromUtf16(c.status);
        SCOPED_TRACE(erp.status.toStdString() + " " + std::to_string(c.shopStatus));
        const QString line = QString::fromUtf16(c.line);
        EXPECT_EQ(cancelledAfterImport(cancelled, c.shopStatus, erp), !line.isEmpty());
        if (!line.isEmpty()) {
            EXPECT_EQ(shopCancellationLine(40, erp), line);
        }
    }
}

// A cancelled shop order keeps its status only when it is the ERP order's: one that may be another
// still waits for the operator, and one gone is gone.
TEST(ShopCancellation, ThePushLeavesOnlyTheErpOrdersOwnCancelledOrder)
{
    const struct
    {
        std::optional<Sameness> sameness;
        PushFate fate;
    } cases[] = {
        {Sameness::Same, PushFate::Cancelled},
        {Sameness::Held, PushFate::Held},
        {Sameness::Other, PushFate::Gone},
        {std::nullopt, PushFate::Gone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pushFate(c.sameness, true), c.fate) << (c.sameness ? int(*c.sameness) : -1);
}
