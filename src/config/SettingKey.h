#pragma once

#include "config/Settings.h"

#include <QString>
#include <QStringView>

#include <span>
#include <variant>

namespace vitrana {

/// How a key's text becomes its setting, and what counts as a usable value.
enum class SettingKind {
    Text,     ///< taken as it stands
    Port,     ///< text holding a TCP port; checked, kept as text
    Interval, ///< text holding milliseconds; empty stands for "no value", 0 or less for "never"
    Timeout,  ///< text holding whole seconds, 1 to 3600; empty stands for the default
    Number,   ///< an integer field given the text as typed: blanks around it ignored, blank is 0
    Integer,  ///< an integer, strictly
    OnOff,    ///< an integer ("0x" for hexadecimal), non-zero is on; another text keeps the default
    ShopFlag, ///< an on/off key selecting one shop mode; the later flag wins
    Time,     ///< hh:mm, longer texts cut to five characters
    Moment,   ///< where the order import starts (parseOrderStart); kept as text
    IdList,   ///< shop status ids by commas, or NENHUMA (parseStatusList); kept as text
};

/// One text field of one of the two database logins.
struct ServerField
{
    ServerSettings Settings::*server;
    QString ServerSettings::*field;
};

/// The setting a key fills: a text, an integer, an on/off member or the shop mode.
using SettingMember =
    std::variant<QString Settings::*, ServerField, int Settings::*, bool Settings::*, ShopMode Settings::*>;

/// One key of the settings file. The read rank is the order of reading, which decides what keeps
/// its old value when a key fails its conversion; the write rank is the order of the keys in a
/// file written from scratch.
struct SettingKey
{
    QStringView name;
    SettingMember member;
    SettingKind kind;
    QStringView fallback; ///< the value a missing key reads as
    int readRank;
    int writeRank;
    /// One line for the key reference of the manual page (the operator's guide gives it in Portuguese).
    QStringView description;
    /// What an empty value stands for, where that is not the empty text (TEMPO_CONEXAO: 10).
    QStringView emptyMeans;
    ShopMode mode{ShopMode::None}; ///< the mode a ShopFlag key selects
};

/// Every key of the settings file, once.
std::span<const SettingKey> settingKeys();

/// The default that the manual page and the operator's guide give: what a missing key comes to.
QString documentedDefault(const SettingKey &key);

/// The keys in the order of reading, or of writing.
std::span<const SettingKey *const> settingKeysInReadOrder();
std::span<const SettingKey *const> settingKeysInWriteOrder();

/// The key's member as text, as the file stores it.
QString settingText(const Settings &settings, const SettingKey &key);

} // namespace vitrana
