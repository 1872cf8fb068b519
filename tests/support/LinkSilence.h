#pragma once

#include <QElapsedTimer>

namespace vitrana {
class Cad;
}

namespace vitrana::test {

/// The longest stretch, from construction on, without an answer on either link of a Cad: what the
/// --watch service feeds its watchdog from. For the benchmarks.
class LinkSilence
{
public:
    explicit LinkSilence(Cad &cad);
    ~LinkSilence();
    LinkSilence(const LinkSilence &) = delete;
    LinkSilence &operator=(const LinkSilence &) = delete;

    /// The longest stretch so far, the one running now included, in milliseconds.
    double longestMs() const;

private:
    void answered();

    Cad &m_cad;
    QElapsedTimer m_clock;
    qint64 m_last{0};
    qint64 m_longest{0};
};

} // namespace vitrana::test
