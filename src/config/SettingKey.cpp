// The keys of the settings file: each key's setting, conversion, default and place in the file.
// Talks to no server.
#include "config/SettingKey.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace vitrana {

namespace {

using enum SettingKind;

constexpr ServerField shop(QString ServerSettings::*field)
{
    return {&Settings::shop, field};
}

constexpr ServerField erp(QString ServerSettings::*field)
{
    return {&Settings::erp, field};
}

// Listed in reading order. A new key goes here and nowhere else.
const SettingKey kKeys[]{
    // name                       member                               kind      missing  read write
    {u"HOST",                     shop(&ServerSettings::host),         Text,     u"",      1,  1},
    {u"BANCO",                    shop(&ServerSettings::database),     Text,     u"ERP",   2,  2},
    {u"PORTA",                    shop(&ServerSettings::port),         Port,     u"3306",  3,  3},
    {u"USUARIO",                  shop(&ServerSettings::user),         Text,     u"TAVRO", 4,  4},
    {u"SENHA",                    shop(&ServerSettings::password),     Text,     u"",      5,  5},
    {u"HOST_I",                   erp(&ServerSettings::host),          Text,     u"",      6,  6},
    {u"BANCO_I",                  erp(&ServerSettings::database),      Text,     u"ERP",   7,  7},
    {u"PORTA_I",                  erp(&ServerSettings::port),          Port,     u"3306",  8,  8},
    {u"USUARIO_I",                erp(&ServerSettings::user),          Text,     u"TAVRO", 9,  9},
    {u"SENHA_I",                  erp(&ServerSettings::password),      Text,     u"",      10, 10},
    {u"EMPRESA",                  &Settings::empresa,                  Number,   u"1",     11, 11},
    {u"USUARIO_IMPORTACAO",       &Settings::usuario,                  Number,   u"0",     12, 12},
    {u"TABELA",                   &Settings::tabela,                   Integer,  u"0",     13, 13},
    {u"TIPOMOVIMENTO",            &Settings::tipomovimento,            Integer,  u"0",     14, 14},
    {u"SETOR",                    &Settings::setor,                    Integer,  u"0",     15, 15},
    {u"HISTORICO",                &Settings::historico,                Integer,  u"0",     16, 16},
    {u"SITUACAOPAGO",             &Settings::situacaopago,             Integer,  u"0",     17, 17},
    {u"SITUACAOFINALIZADO",       &Settings::situacaofinalizado,       Integer,  u"0",     18, 18},
    {u"SITUACAOENVIADO",          &Settings::enviado,                  Integer,  u"0",     19, 21},
    {u"SITUACAOENVIADOEXT",       &Settings::enviadoexterno,           Integer,  u"0",     20, 22},
    {u"TIPOATENDIMENTO",          &Settings::tipoatendimento,          Integer,  u"0",     21, 30},
    {u"TABELACUSTO",              &Settings::tabela_custo,             Integer,  u"0",     22, 19},
    {u"LINGUAGEM",                &Settings::linguagem,                Integer,  u"0",     23, 20},
    {u"TEMPOFORCADEVENDA",        &Settings::tempoforcavenda,          Text,     u"10000", 24, 23},
    {u"TEMPOMESA",                &Settings::tempomesa,                Text,     u"10000", 25, 24},
    {u"TEMPOECOMERCE",            &Settings::tempoecomerce,            Interval, u"10000", 26, 25},
    {u"TEMPOPEDIDOGASTRONOMICO",  &Settings::tempopedidogastronomico,  Text,     u"10000", 27, 26},
    {u"MONITORAECOMERCE",         &Settings::monitoring,               OnOff,    u"0",     28, 27},
    {u"OPENCART",                 &Settings::shopMode,                 ShopFlag, u"0",     29, 28, ShopMode::OpenCart},
    // After OPENCART: with both on, WordPress wins.
    {u"WORDPRESS",                &Settings::shopMode,                 ShopFlag, u"0",     30, 29, ShopMode::WordPress},
    {u"HORAINICIAL",              &Settings::hora_inicial,             Time,     u"00:00:00", 31, 31},
    {u"HORAFINAL",                &Settings::hora_final,               Time,     u"00:00:00", 32, 32},
    {u"TEMPO_CONEXAO",            &Settings::tempoconexao,             Timeout,  u"",      33, 33},
    {u"TEMPO_LEITURA",            &Settings::tempoleitura,             Timeout,  u"",      34, 34},
    {u"TEMPO_ESCRITA",            &Settings::tempoescrita,             Timeout,  u"",      35, 35},
    {u"WC_URL",                   &Settings::wcUrl,                    Text,     u"",      36, 36},
    {u"WC_CONSUMER_KEY",          &Settings::wcConsumerKey,            Text,     u"",      37, 37},
    {u"WC_CONSUMER_SECRET",       &Settings::wcConsumerSecret,         Text,     u"",      38, 38},
    {u"HISTORICO_DIAS",           &Settings::historicoDias,            Text,     u"",      39, 39},
    {u"ALERTA_FALHAS",            &Settings::alertaFalhas,             Text,     u"",      40, 40},
    {u"ALERTA_MINUTOS",           &Settings::alertaMinutos,            Text,     u"",      41, 41},
    {u"ALERTA_URL",               &Settings::alertaUrl,                Text,     u"",      42, 42},
    {u"METRICAS_ARQUIVO",         &Settings::metricasArquivo,          Text,     u"",      43, 43},
    {u"SSL",                      shop(&ServerSettings::tls),          Text,     u"",      44, 44},
    {u"SSL_CA",                   shop(&ServerSettings::tlsCa),        Text,     u"",      45, 45},
    {u"SSL_CERT",                 shop(&ServerSettings::tlsCert),      Text,     u"",      46, 46},
    {u"SSL_CHAVE",                shop(&ServerSettings::tlsKey),       Text,     u"",      47, 47},
    {u"SSL_I",                    erp(&ServerSettings::tls),           Text,     u"",      48, 48},
    {u"SSL_CA_I",                 erp(&ServerSettings::tlsCa),         Text,     u"",      49, 49},
    {u"SSL_CERT_I",               erp(&ServerSettings::tlsCert),       Text,     u"",      50, 50},
    {u"SSL_CHAVE_I",              erp(&ServerSettings::tlsKey),        Text,     u"",      51, 51},
    {u"CONFERENCIA_DIAS",         &Settings::conferenciaDias,          Integer,  u"30",    52, 52},
    {u"CONFERENCIA_DIARIA",       &Settings::conferenciaDiaria,        OnOff,    u"0",     53, 53},
};

using KeyOrder = std::array<const SettingKey *, std::size(kKeys)>;

KeyOrder orderedBy(int SettingKey::*rank)
{
    KeyOrder order;
    std::ranges::transform(kKeys, order.begin(), [](const SettingKey &key) { return &key; });
    std::ranges::sort(order, {}, [rank](const SettingKey *key) { return key->*rank; });
    return order;
}

QString onOffText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

std::span<const SettingKey> settingKeys()
{
    return kKeys;
}

std::span<const SettingKey *const> settingKeysInReadOrder()
{
    static const KeyOrder order{orderedBy(&SettingKey::readRank)};
    return order;
}

std::span<const SettingKey *const> settingKeysInWriteOrder()
{
    static const KeyOrder order{orderedBy(&SettingKey::writeRank)};
    return order;
}

QString settingText(const Settings &settings, const SettingKey &key)
{
    return std::visit(
        [&settings, &key](auto member) -> QString {
            using Member = decltype(member);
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
