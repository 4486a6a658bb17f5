#pragma once
// The Telnet option negotiation of a client: which options are on for each side, the
// requests still unanswered, and the answer each negotiation of the peer gets. An answer
// to our request is not answered again, a repeat of the state in force gets no answer, and
// an option refused once is not refused again, so no negotiation loops. A peer that goes on
// negotiating past kMaxNegotiations is refused: nothing a peer sends makes us queue
// answers without bound.

#include <array>
#include <string>

namespace pakrun::telnet {

/// The side of the connection an option is about: ours (WILL/WONT from us, DO/DONT from
/// the peer) or the peer's (DO/DONT from us, WILL/WONT from the peer).
enum class ESide { Us, Them };

class CTelnetOptions {
public:
    static constexpr int kMaxNegotiations = 1024;

    /// ours: the options we enable on our side when asked; theirs: on the peer's side.
    CTelnetOptions(std::string ours, std::string theirs);

    /// Our request to enable byOption on side: the bytes to send, or nothing when it is on.
    std::string Ask(ESide side, unsigned char byOption);
    /// A WILL, WONT, DO or DONT of the peer; strAnswer gets the bytes to send back (maybe
    /// none). False when the peer has negotiated more than kMaxNegotiations times.
    bool OnNegotiation(unsigned char byVerb, unsigned char byOption, std::string& strAnswer);

    bool IsOn(ESide side, unsigned char byOption) const { return State(side).bEnabled[byOption]; }
    /// True while our request about byOption waits for its answer.
    bool IsAsked(ESide side, unsigned char byOption) const { return State(side).bAsked[byOption]; }

private:
    struct SideState {
        std::array<bool, 256> bSupported{};
        std::array<bool, 256> bEnabled{};
        std::array<bool, 256> bAsked{};    ///< asked for and not yet answered
        std::array<bool, 256> bRefused{};  ///< an offer of the peer refused already
    };

    SideState& State(ESide side) { return side == ESide::Us ? m_us : m_them; }
    const SideState& State(ESide side) const { return side == ESide::Us ? m_us : m_them; }
    /// The answer to the peer's wish that byOption be on (bOn) or off on side.
    std::string OnWish(ESide side, unsigned char byOption, bool bOn);

    SideState m_us;
    SideState m_them;
    int m_nNegotiations = 0;
};

} // namespace pakrun::telnet
