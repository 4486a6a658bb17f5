/*
 * Tracks, per side and per option byte, whether we support, enabled, asked for or already refused
 * it. Ask records our pending request, and OnNegotiation counts each peer negotiation, sending
 * WILL or WONT to the peer's side and DO or DONT to ours, where OnWish picks the answer.
 */
#include "serial/TelnetOptions.h"

#include "serial/TelnetCodec.h"

namespace pakrun::telnet {

CTelnetOptions::CTelnetOptions(std::string ours, std::string theirs)
{
    for (const char ch : ours)
        m_us.bSupported[static_cast<unsigned char>(ch)] = true;
    for (const char ch : theirs)
        m_them.bSupported[static_cast<unsigned char>(ch)] = true;
}

std::string CTelnetOptions::Ask(ESide side, unsigned char byOption)
{
    // The peer may have offered it already, before our request.
    SideState& state = State(side);
    if (state.bEnabled[byOption])
        return {};
    state.bAsked[byOption] = true;
    return Negotiation(side == ESide::Us ? WILL : DO, byOption);
}

bool CTelnetOptions::OnNegotiation(unsigned char byVerb, unsigned char byOption, std::string& strAnswer)
{
    strAnswer.clear();
    // Every negotiation counts, unknown verbs too; past the limit each call returns false.
    if (++m_nNegotiations > kMaxNegotiations)
        return false;
    switch (byVerb) {
    case WILL: strAnswer = OnWish(ESide::Them, byOption, true); break;
    case WONT: strAnswer = OnWish(ESide::Them, byOption, false); break;
    case DO: strAnswer = OnWish(ESide::Us, byOption, true); break;
    case DONT: strAnswer = OnWish(ESide::Us, byOption, false); break;
    default: break;
    }
    return true;
}

std::string CTelnetOptions::OnWish(ESide side, unsigned char byOption, bool bOn)
{
    SideState& state = State(side);
    const unsigned char byYes = side == ESide::Us ? WILL : DO;
    const unsigned char byNo = side == ESide::Us ? WONT : DONT;
    const bool bEnable = bOn && state.bSupported[byOption];
    // The peer's reply to our request gets no reply, or the two would echo forever; the option
    // turns on only if asked for on and supported.
    if (state.bAsked[byOption]) {
        state.bAsked[byOption] = false;
        state.bEnabled[byOption] = bEnable;
        return {};
    }
    // An unsupported option is refused once; the peer's repeats then get silence.
    if (bOn && !state.bSupported[byOption]) {
        if (state.bRefused[byOption])
            return {};
        state.bRefused[byOption] = true;
        return Negotiation(byNo, byOption);
    }
    // If option 3 is already on, WILL 3 gets no answer, while WONT 3 turns it off and answers DONT
    // 3.
    if (state.bEnabled[byOption] == bEnable)
        return {};
    state.bEnabled[byOption] = bEnable;
    return Negotiation(bEnable ? byYes : byNo, byOption);
}

} // namespace pakrun::telnet
