// The keys of the settings file: each key's setting, conversion, default and place in the file.
// Talks to no server.
#include "config/SettingKey.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace vitrana {

using namespace Qt::StringLiterals;

namespace {

using enum SettingKind;

// Pairs the shop server of Settings with one of its fields, so a table row can name a field two
// member pointers deep; settingText follows both.
constexpr ServerField shop(QString ServerSettings::*field)
{
    return {&Settings::shop, field};
}

// As shop, for the ERP server: the rows whose keys end in _I use it.
constexpr ServerField erp(QString ServerSettings::*field)
{
    return {&Settings::erp, field};
}

// Listed in reading order. A new key goes here and nowhere else.
const SettingKey kKeys[]{
    // clang-format off
    // name                       member                               kind      missing  read write
    //  description                                                     default when the missing value stands for another
    {u"HOST",                     shop(&ServerSettings::host),         Text,     u"",      1,  1,
     u"the shop database's server", u""},
    {u"BANCO",                    shop(&ServerSettings::database),     Text,     u"ERP",   2,  2,
     u"the shop database's name", u""},
    {u"PORTA",                    shop(&ServerSettings::port),         Port,     u"3306",  3,  3,
     u"the shop database's port", u""},
    {u"USUARIO",                  shop(&ServerSettings::user),         Text,     u"TAVRO", 4,  4,
     u"the shop database's user", u""},
    {u"SENHA",                    shop(&ServerSettings::password),     Text,     u"",      5,  5,
     u"the shop database's password; empty takes the credential vitrana.senha", u""},
    {u"HOST_I",                   erp(&ServerSettings::host),          Text,     u"",      6,  6,
     u"the ERP database's server", u""},
    {u"BANCO_I",                  erp(&ServerSettings::database),      Text,     u"ERP",   7,  7,
     u"the ERP database's name", u""},
    {u"PORTA_I",                  erp(&ServerSettings::port),          Port,     u"3306",  8,  8,
     u"the ERP database's port", u""},
    {u"USUARIO_I",                erp(&ServerSettings::user),          Text,     u"TAVRO", 9,  9,
     u"the ERP database's user", u""},
    {u"SENHA_I",                  erp(&ServerSettings::password),      Text,     u"",      10, 10,
     u"the ERP database's password; empty takes the credential vitrana.senha_i", u""},
    {u"EMPRESA",                  &Settings::empresa,                  Number,   u"1",     11, 11,
     u"ERP company code of imported customers and orders", u""},
    {u"USUARIO_IMPORTACAO",       &Settings::usuario,                  Number,   u"0",     12, 12,
     u"ERP user recorded on imported rows", u""},
    {u"TABELA",                   &Settings::tabela,                   Integer,  u"0",     13, 13,
     u"ERP price table of the shop's prices", u""},
    {u"TIPOMOVIMENTO",            &Settings::tipomovimento,            Integer,  u"0",     14, 14,
     u"ERP movement type of imported orders", u""},
    {u"SETOR",                    &Settings::setor,                    Integer,  u"0",     15, 15,
     u"ERP sector of imported orders", u""},
    {u"HISTORICO",                &Settings::historico,                Integer,  u"0",     16, 16,
     u"ERP history code; not used by the shop sync", u""},
    {u"SITUACAOPAGO",             &Settings::situacaopago,             Integer,  u"0",     17, 17,
     u"ERP situation of a paid order; not used by the shop sync", u""},
    {u"SITUACAOFINALIZADO",       &Settings::situacaofinalizado,       Integer,  u"0",     18, 18,
     u"shop status pushed for an order the ERP finished", u""},
    {u"SITUACAOENVIADO",          &Settings::enviado,                  Integer,  u"0",     19, 21,
     u"ERP situation of a sent order", u""},
    {u"SITUACAOENVIADOEXT",       &Settings::enviadoexterno,           Integer,  u"0",     20, 22,
     u"shop status pushed for a sent order", u""},
    {u"TIPOATENDIMENTO",          &Settings::tipoatendimento,          Integer,  u"0",     21, 30,
     u"gastronomy service type; not used by the shop sync", u""},
    {u"TABELACUSTO",              &Settings::tabela_custo,             Integer,  u"0",     22, 19,
     u"ERP cost price table; not used by the shop sync", u""},
    {u"LINGUAGEM",                &Settings::linguagem,                Integer,  u"0",     23, 20,
     u"the shop's language id", u""},
    {u"TEMPOFORCADEVENDA",        &Settings::tempoforcavenda,          Text,     u"10000", 24, 23,
     u"sales app interval (ms); not used by the shop sync", u""},
    {u"TEMPOMESA",                &Settings::tempomesa,                Text,     u"10000", 25, 24,
     u"gastronomy table interval (ms); not used by the shop sync", u""},
    {u"TEMPOECOMERCE",            &Settings::tempoecomerce,            Interval, u"10000", 26, 25,
     u"milliseconds between timed runs; empty keeps 5 minutes, 0 never ticks", u""},
    {u"TEMPOPEDIDOGASTRONOMICO",  &Settings::tempopedidogastronomico,  Text,     u"10000", 27, 26,
     u"gastronomy order interval (ms); not used by the shop sync", u""},
    {u"MONITORAECOMERCE",         &Settings::monitoring,               OnOff,    u"0",     28, 27,
     u"1 turns the timed synchronisation on", u""},
    {u"OPENCART",                 &Settings::shopMode,                 ShopFlag, u"0",     29, 28,
     u"1 selects the OpenCart mode", u"", ShopMode::OpenCart},
    // After OPENCART: with both on, WordPress wins.
    {u"WORDPRESS",                &Settings::shopMode,                 ShopFlag, u"0",     30, 29,
     u"1 selects the WordPress mode (wins over OPENCART)", u"", ShopMode::WordPress},
    {u"HORAINICIAL",              &Settings::hora_inicial,             Time,     u"00:00:00", 31, 31,
     u"gastronomy opening time; not used by the shop sync", u""},
    {u"HORAFINAL",                &Settings::hora_final,               Time,     u"00:00:00", 32, 32,
     u"gastronomy closing time; not used by the shop sync", u""},
    {u"TEMPO_CONEXAO",            &Settings::tempoconexao,             Timeout,  u"",      33, 33,
     u"seconds a link waits to connect and log in (1 to 3600)", u"10"},
    {u"TEMPO_LEITURA",            &Settings::tempoleitura,             Timeout,  u"",      34, 34,
     u"seconds a link waits for each reply (1 to 3600)", u"60"},
    {u"TEMPO_ESCRITA",            &Settings::tempoescrita,             Timeout,  u"",      35, 35,
     u"seconds a link waits to send each request (1 to 3600)", u"60"},
    {u"WC_URL",                   &Settings::wcUrl,                    Text,     u"",      36, 36,
     u"the WooCommerce shop's root address (--disparar)", u""},
    {u"WC_CONSUMER_KEY",          &Settings::wcConsumerKey,            Text,     u"",      37, 37,
     u"WooCommerce REST consumer key", u""},
    {u"WC_CONSUMER_SECRET",       &Settings::wcConsumerSecret,         Text,     u"",      38, 38,
     u"WooCommerce REST consumer secret", u""},
    {u"HISTORICO_DIAS",           &Settings::historicoDias,            Text,     u"",      39, 39,
     u"days of run history kept", u"90"},
    {u"ALERTA_FALHAS",            &Settings::alertaFalhas,             Text,     u"",      40, 40,
     u"failed runs in a row that open an alert; 0 turns it off", u"3"},
    {u"ALERTA_MINUTOS",           &Settings::alertaMinutos,            Text,     u"",      41, 41,
     u"minutes without a good run, or of a row failing, that open an alert; 0 off", u"30"},
    {u"ALERTA_URL",               &Settings::alertaUrl,                Text,     u"",      42, 42,
     u"where alerts are posted as JSON; empty: only shown", u""},
    {u"METRICAS_ARQUIVO",         &Settings::metricasArquivo,          Text,     u"",      43, 43,
     u"Prometheus text file written after each run, or a folder for vitrana-NAME.prom; empty: none", u""},
    {u"SSL",                      shop(&ServerSettings::tls),          Text,     u"",      44, 44,
     u"TLS of the shop link: DESATIVADO, PREFERIDO, EXIGIDO or VERIFICAR", u"PREFERIDO"},
    {u"SSL_CA",                   shop(&ServerSettings::tlsCa),        Text,     u"",      45, 45,
     u"authority certificate (PEM) that VERIFICAR checks the shop server against", u""},
    {u"SSL_CERT",                 shop(&ServerSettings::tlsCert),      Text,     u"",      46, 46,
     u"client certificate for the shop server", u""},
    {u"SSL_CHAVE",                shop(&ServerSettings::tlsKey),       Text,     u"",      47, 47,
     u"key of the shop link's client certificate", u""},
    {u"SSL_I",                    erp(&ServerSettings::tls),           Text,     u"",      48, 48,
     u"TLS of the ERP link, as SSL", u"PREFERIDO"},
    {u"SSL_CA_I",                 erp(&ServerSettings::tlsCa),         Text,     u"",      49, 49,
     u"authority certificate for the ERP server, as SSL_CA", u""},
    {u"SSL_CERT_I",               erp(&ServerSettings::tlsCert),       Text,     u"",      50, 50,
     u"client certificate for the ERP server", u""},
    {u"SSL_CHAVE_I",              erp(&ServerSettings::tlsKey),        Text,     u"",      51, 51,
     u"key of the ERP link's client certificate", u""},
    {u"CONFERENCIA_DIAS",         &Settings::conferenciaDias,          Integer,  u"30",    52, 52,
     u"days of shop orders --verify checks", u""},
    {u"CONFERENCIA_DIARIA",       &Settings::conferenciaDiaria,        OnOff,    u"0",     53, 53,
     u"1: --watch verifies once a day and logs the counts", u""},
    {u"PEDIDOS_DESDE",            &Settings::pedidosDesde,             Moment,   u"",      54, 54,
     u"shop orders placed from then on are imported: AAAA-MM-DD, AAAA-MM-DD HH:MM or TUDO", u""},
    {u"SITUACOES_IGNORADAS",      &Settings::situacoesIgnoradas,       IdList,   u"",      55, 55,
     u"shop status ids whose orders are not imported, by commas; NENHUMA: none", u"7,8,10,11,12,13,14,16"},
    // clang-format on
};

using KeyOrder = std::array<const SettingKey *, std::size(kKeys)>;

// Returns pointers to every row of kKeys, ordered by the rank column given (readRank or writeRank)
// while the table itself stays as declared. Each column holds every rank from 1 to 55 once, so the
// order is fixed; std::ranges::sort is not stable, so two rows sharing a rank would come out in no
// set order.
KeyOrder orderedBy(int SettingKey::*rank)
{
    KeyOrder order;
    // Addresses of the static array's rows, which live for the whole run, so the pointers in the
    // returned array never dangle.
    std::ranges::transform(kKeys, order.begin(), [](const SettingKey &key) { return &key; });
    // The projection reads each row's rank through the member pointer; the default comparison
    // sorts from low to high.
    std::ranges::sort(order, {}, [rank](const SettingKey *key) { return key->*rank; });
    return order;
}

QString onOffText(bool on)
{
    // The text an on/off key or shop flag stores: "1" for on, "0" for off.
    return on ? u"1"_s : u"0"_s;
}

} // namespace

std::span<const SettingKey> settingKeys()
{
    // A read-only view of the whole table in declaration order; the array converts to the span and
    // outlives every caller.
    return kKeys;
}

QString documentedDefault(const SettingKey &key)
{
    // The value a key behaves as when it is empty: emptyMeans when the row has one, else fallback.
    // TEMPO_CONEXAO has fallback "" and emptyMeans "10", so this gives "10"; BANCO has no
    // emptyMeans, so it gives its fallback "ERP".
    return (key.emptyMeans.isEmpty() ? key.fallback : key.emptyMeans).toString();
}

std::span<const SettingKey *const> settingKeysInReadOrder()
{
    // A function-local static, so the sort runs once, on the first call, and C++ makes that first
    // initialisation thread-safe; the span returned views it for the rest of the run.
    static const KeyOrder order{orderedBy(&SettingKey::readRank)};
    return order;
}

std::span<const SettingKey *const> settingKeysInWriteOrder()
{
    // Write ranks differ from read ranks only for the rows ranked 19 to 30 in either column: the
    // write order puts TABELACUSTO (19) and LINGUAGEM (20) before SITUACAOENVIADO (21) and
    // SITUACAOENVIADOEXT (22), and TIPOATENDIMENTO (30) after WORDPRESS (29).
    static const KeyOrder order{orderedBy(&SettingKey::writeRank)};
    return order;
}

// Turns the setting a row names into the text its key holds, picking the conversion by the type of
// the row's member pointer rather than by its kind column.
QString settingText(const Settings &settings, const SettingKey &key)
{
    // std::visit calls the lambda with whichever alternative the row's member variant holds; the
    // if constexpr chain picks one branch per alternative type at compile time, so each branch
    // only has to compile for its own type.
    return std::visit(
        [&settings, &key](auto member) -> QString {
            using Member = decltype(member);
            // A ServerField is followed in two steps: member.server picks the shop or ERP
            // ServerSettings out of settings, then member.field picks the QString inside it,
            // returned as it stands. An int member gives its decimal digits, so a tabela of 5
            // gives "5"; a bool gives onOffText. OPENCART and WORDPRESS both point at shopMode,
            // and each compares it with its own row's mode, so with shopMode WordPress OPENCART
            // gives "0" and WORDPRESS "1", and at most one of the two is "1". Any other member is
            // returned as its own text, with no check or conversion.
            if constexpr (std::is_same_v<Member, ServerField>)
                return settings.*member.server.*member.field;
            else if constexpr (std::is_same_v<Member, int Settings::*>)
                return QString::number(settings.*member);
            else if constexpr (std::is_same_v<Member, bool Settings::*>)
                return onOffText(settings.*member);
            else if constexpr (std::is_same_v<Member, ShopMode Settings::*>)
                return onOffText(settings.*member == key.mode);
            else
                return settings.*member;
        },
        key.member);
}

} // namespace vitrana
