// The nonces and timestamps of signed requests, behind an interface so that tests can fix them.
// Talks to no server.
#include "rest/OAuthStamps.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace vitrana {

QString OAuthStamps::nonce()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int alphabetSize = sizeof(alphabet) - 1;
    QString text;
    text.reserve(32);
    auto *random = QRandomGenerator::system();
    for (int i = 0; i < 32; ++i)
        text.append(QLatin1Char(alphabet[random->bounded(alphabetSize)]));
    return text;
}

qint64 OAuthStamps::timestamp()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace vitrana
