// One rule of order identity, seen from the import, --verify, --repair and the status push: each
// row of the table is one shop order and what the ERP holds for it, and all four must agree.
#include "ImportFixture.h"

#include "sync/imports/ImportPhases.h"
#include "sync/run/RunContext.h"
#include "sync/verify/ShopVerifier.h"

using namespace vitrana;
using namespace vitrana::test;
using namespace Qt::StringLiterals;

namespace {

/// What the ERP holds for a shop order before the checks.
enum class Seed {
    Imported, ///< the run imported it; then erpSql edits that ERP order (%1: the shop order id)
    Hand,     ///< the shop order was flagged long ago; erpSql inserts an ERP order of its id (%1)
};

/// What --verify says of the shop order.
enum class Seen {
    InStep,
    Held,    ///< differs, named as held (retido)
    Missing, ///< differs, as absent
};

struct IdentityCase
{
    const char *name;
    Seed seed;
    const char *erpSql;
    Seen verify;
    bool repairMarks;   ///< --repair sets the shop order "N"
    int ordersAfterRun; ///< ERP orders of the id after a run that met it again ("N")
    const char *flagAfterRun;
    bool reusedLine; ///< the run logs the id as reused
    /// The first ERP order finished, then pushed: the shop status after it (1 when untouched),
    /// and that order's flag.
    int pushedStatus;
    int pushFlag;
};

// The shop order: shop customer 5 (linked to ERP customer %2), placed 2026-11-20 14:05:09, total
// 100.00. ERP customer %3 is someone else.
const IdentityCase identityCases[] = {
    {"ERP date edited", Seed::Imported, "update pedido set data = '2026-11-22' where id_integracao = %1", Seen::InStep,
     false, 1, "S", false, 5, 1},
    {"ERP time edited", Seed::Imported, "update pedido set hora = '09:00:00' where id_integracao = %1", Seen::InStep,
     false, 1, "S", false, 5, 1},
    {"moved to another movement type", Seed::Imported, "update pedido set tipomovimento = 9 where id_integracao = %1",
     Seen::InStep, false, 1, "S", false, 1, 0},
    {"moved to another company, date intact", Seed::Imported, "update pedido set empresa = 2 where id_integracao = %1",
     Seen::InStep, false, 1, "S", false, 1, 0},
    {"moved to another movement type, date edited", Seed::Imported,
     "update pedido set tipomovimento = 9, data = '2026-11-23', hora = '08:00:00' where id_integracao = %1",
     Seen::InStep, false, 1, "S", false, 1, 0},
    // The push below finishes it again.
    {"cancelled", Seed::Imported, "update pedido set status = 'C' where id_integracao = %1", Seen::InStep, false, 1,
     "S", false, 5, 1},
    {"total edited with the date: held", Seed::Imported,
     "update pedido set soma = 90, data = '2026-11-22' where id_integracao = %1", Seen::Held, false, 1, "N", false, 1,
     0},
    {"date and time cleared", Seed::Imported, "update pedido set data = null, hora = null where id_integracao = %1",
     Seen::InStep, false, 1, "S", false, 5, 1},
    {"reused id: another customer and date", Seed::Hand,
     "insert into pedido (id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, status, data, "
     "hora, cliente, soma) values (%1, %1, 1, 1, 1, 0, 'A', '2025-01-05', '10:00:00', %3, 40)",
     Seen::Missing, false, 2, "S", true, 1, 1},
    {"same customer, another total and date: held", Seed::Hand,
     "insert into pedido (id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, status, data, "
     "hora, cliente, soma) values (%1, %1, 1, 1, 1, 0, 'A', '2025-01-05', '10:00:00', %2, 40)",
     Seen::Held, false, 1, "N", false, 1, 0},
    {"no date or time, another customer: held", Seed::Hand,
     "insert into pedido (id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, status, cliente, "
     "soma) values (%1, %1, 1, 1, 1, 0, 'A', %3, 100)",
     Seen::Held, false, 1, "N", false, 1, 0},
    {"another date, no customer: held", Seed::Hand,
     "insert into pedido (id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, status, data, "
     "hora, soma) values (%1, %1, 1, 1, 1, 0, 'A', '2025-01-05', '10:00:00', 100)",
     Seen::Held, false, 1, "N", false, 1, 0},
    {"another installation's order under company 2", Seed::Hand,
     "insert into pedido (id_integracao, orcamento, usuario, empresa, tipomovimento, sincronizado, status, data, "
     "hora, cliente, soma) values (%1, %1, 1, 2, 1, 0, 'A', '2026-10-01', '11:00:00', %3, 100)",
     Seen::Missing, true, 2, "S", false, 1, 0},
};

/// Both modes; the import read ahead for a page or row by row.
class OrderIdentityTest : public ImportFixture, public ::testing::WithParamInterface<std::tuple<ShopMode, bool>>
{
protected:
    OrderIdentityTest()
    {
        settings.situacaofinalizado = 5;
        settings.shopMode = mode();
        customer = addErpCustomer(5, u"555.555.555-55"_s);
        other = addErpCustomer(6, u"666.666.666-66"_s);
        erp.exec(u"insert into produto (codigo, nome) values (301, 'Conhecido')"_s);
    }

    ShopMode mode() const { return std::get<0>(GetParam()); }

    static int orderOf(std::size_t i) { return 600 + static_cast<int>(i); }

    void addShopOrder(int orderId)
    {
        addOrder(orderId, 5);
        addTotal(orderId, u"sub_total"_s, 90);
        addTotal(orderId, u"shipping"_s, 10);
        addTotal(orderId, u"total"_s, 100);
        addItem(orderId, 301, 1, 90, 90);
        addHistory(orderId, u"Forma de pagamento: Boleto Bancário"_s);
    }

    RunContext &runContext()
    {
        RunContext &ctx = context(mode());
        ctx.options.importRowByRow = std::get<1>(GetParam());
        return ctx;
    }

    /// The case's statement: %1 the shop order, %2 the ERP customer of shop customer 5, %3 another.
    QString erpSql(const IdentityCase &c, int orderId) const
    {
        return QString::fromUtf8(c.erpSql)
            .replace(u"%2"_s, QString::number(customer))
            .replace(u"%3"_s, QString::number(other))
            .arg(orderId);
    }

    QString shopFlag(int orderId)
    {
        return shop.scalar(u"select sincronizado from oc_order where order_id = %1"_s.arg(orderId));
    }

    int customer{0};
    int other{0};
};

std::string caseName(const ::testing::TestParamInfo<std::tuple<ShopMode, bool>> &info)
{
    return std::string{std::get<0>(info.param) == ShopMode::OpenCart ? "OpenCart" : "WordPress"}
           + (std::get<1>(info.param) ? "RowByRow" : "ReadAhead");
}

} // namespace

TEST_P(OrderIdentityTest, ImportVerifyRepairAndPushAgreeOnWhatTheErpHolds)
{
    // The imported ones first, by a run; then the others' shop orders, flagged long ago.
    for (std::size_t i = 0; i < std::size(identityCases); ++i)
        if (identityCases[i].seed == Seed::Imported)
            addShopOrder(orderOf(i));
    receiveOrders(runContext());
    QHash<int, QString> firstOrder;
    for (std::size_t i = 0; i < std::size(identityCases); ++i) {
        const int orderId = orderOf(i);
        if (identityCases[i].seed == Seed::Hand) {
            addShopOrder(orderId);
            shopExec(u"update oc_order set sincronizado = 'S' where order_id = %1"_s.arg(orderId));
        }
        erp.exec(erpSql(identityCases[i], orderId));
        firstOrder[orderId] = erp.scalar(u"select min(codigo) from pedido where id_integracao = %1"_s.arg(orderId));
        ASSERT_EQ(shopFlag(orderId), u"S"_s) << identityCases[i].name;
    }
    erp.exec(u"delete from log_monitor"_s);

    // --verify, then --repair.
    ShopVerifier verifier{cad, settings, log, clock};
    const VerifyReport report = verifier.verify();
    ASSERT_FALSE(report.error) << report.error->toStdString();
    const VerifyReport::Kind *orders = nullptr;
    for (const VerifyReport::Kind &kind : report.kinds)
        if (kind.name == u"orders"_s)
            orders = &kind;
    ASSERT_NE(orders, nullptr);
    for (std::size_t i = 0; i < std::size(identityCases); ++i) {
        const IdentityCase &c = identityCases[i];
        const auto row = std::find_if(orders->rows.cbegin(), orders->rows.cend(),
                                      [&](const VerifyReport::Row &r) { return r.shop == orderOf(i); });
        switch (c.verify) {
        case Seen::InStep:
            EXPECT_EQ(row, orders->rows.cend()) << c.name << ": " << row->problem.toStdString();
            break;
        case Seen::Held:
            ASSERT_NE(row, orders->rows.cend()) << c.name;
            EXPECT_TRUE(row->problem.contains(u"retido"_s)) << c.name << ": " << row->problem.toStdString();
            break;
        case Seen::Missing:
            ASSERT_NE(row, orders->rows.cend()) << c.name;
            EXPECT_TRUE(row->problem.startsWith(u"pedido ausente no ERP"_s))
                << c.name << ": " << row->problem.toStdString();
            break;
        }
    }
    const std::optional<RepairOutcome> repaired = verifier.repair(report);
    ASSERT_TRUE(repaired.has_value());
    for (std::size_t i = 0; i < std::size(identityCases); ++i) {
        const IdentityCase &c = identityCases[i];
        EXPECT_EQ(shopFlag(orderOf(i)), c.repairMarks ? u"N"_s : u"S"_s) << c.name;
        // What the repair leaves for the operator is listed with both sides.
        const bool apart = c.verify != Seen::InStep && !c.repairMarks;
        const QString id = QString::number(orderOf(i));
        EXPECT_EQ(std::count_if(repaired->apart.cbegin(), repaired->apart.cend(),
                                [&](const QString &line) { return line.startsWith(u"pedido %1 da loja"_s.arg(id)); }),
                  apart ? 1 : 0)
            << c.name << ": " << repaired->apart.join(u"\n"_s).toStdString();
    }

    // Every flag answer lost: two runs meet every order again.
    for (int run = 0; run < 2; ++run) {
        shopExec(u"update oc_order set sincronizado = 'N'"_s);
        receiveOrders(runContext());
    }
    const QStringList logged = erp.rows(u"select descricao from log_monitor order by codigo"_s);
    for (std::size_t i = 0; i < std::size(identityCases); ++i) {
        const IdentityCase &c = identityCases[i];
        const int orderId = orderOf(i);
        EXPECT_EQ(erp.scalar(u"select count(*) from pedido where id_integracao = %1"_s.arg(orderId)),
                  QString::number(c.ordersAfterRun))
            << c.name;
        EXPECT_EQ(shopFlag(orderId), QString::fromLatin1(c.flagAfterRun)) << c.name;
        const QString reused = u"pedido %1 da loja: número reutilizado"_s.arg(orderId);
        EXPECT_EQ(std::count_if(logged.cbegin(), logged.cend(), [&](const QString &l) { return l.startsWith(reused); }),
                  c.reusedLine ? 1 : 0)
            << c.name;
    }

    // The ERP finishes each first order; the push finds its shop order by the same rule.
    for (std::size_t i = 0; i < std::size(identityCases); ++i)
        erp.exec(u"update pedido set status = 'F', sincronizado = 0 where codigo = %1"_s.arg(firstOrder[orderOf(i)]));
    atualizasituacaopedidos(runContext());
    for (std::size_t i = 0; i < std::size(identityCases); ++i) {
        const IdentityCase &c = identityCases[i];
        const int orderId = orderOf(i);
        EXPECT_EQ(shop.scalar(u"select order_status_id from oc_order where order_id = %1"_s.arg(orderId)),
                  QString::number(c.pushedStatus))
            << c.name;
        EXPECT_EQ(erp.scalar(u"select sincronizado from pedido where codigo = %1"_s.arg(firstOrder[orderId])),
                  QString::number(c.pushFlag))
            << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, OrderIdentityTest,
                         ::testing::Combine(::testing::Values(ShopMode::OpenCart, ShopMode::WordPress),
                                            ::testing::Bool()),
                         caseName);
