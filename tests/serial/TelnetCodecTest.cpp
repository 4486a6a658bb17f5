// The Telnet layer: data with IAC doubled, negotiations and subnegotiations taken apart
// wherever the stream is cut, bounds against hostile peers, and the option negotiation.

#include "serial/TelnetCodec.h"
#include "serial/TelnetOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pakrun::telnet {
namespace {

// Each int is narrowed to one char, so a value such as 0xFF or IAC becomes a single raw byte;
// B({IAC, SE}) is a string of two bytes.
std::string B(std::initializer_list<int> bytes)
{
    std::string str;
    for (const int n : bytes)
        str += static_cast<char>(n);
    return str;
}

TEST(TelnetCodec, EscapesIacInDataAndSubnegotiations)
{
    // One lone 0xFF and one pair: every 0xFF is doubled, so these 5 bytes become the 8 expected
    // below.
    const std::string strData = B({0x00, 0xFF, 0x41, 0xFF, 0xFF});
    EXPECT_EQ(EscapeData(reinterpret_cast<const unsigned char*>(strData.data()), strData.size()),
              B({0x00, 0xFF, 0xFF, 0x41, 0xFF, 0xFF, 0xFF, 0xFF}));
    // A negotiation is three bytes, IAC, the verb and the option, with kOptComPort sent as 44.
    EXPECT_EQ(Negotiation(WILL, kOptComPort), B({IAC, WILL, 44}));
    // Only the payload's 0xFF is doubled; the IAC SB head and the IAC SE tail stay single, so 5
    // payload bytes go out as 6 inside 5 bytes of framing.
    EXPECT_EQ(Subnegotiation(kOptComPort, B({1, 0, 0, 0xFF, 0})), B({IAC, SB, 44, 1, 0, 0, 0xFF, 0xFF, 0, IAC, SE}));
}

TEST(TelnetCodec, DecodesTheSameWhereverTheStreamIsCut)
{
    // Data around every kind of command, IAC IAC in data and in a subnegotiation, and the
    // one-byte commands (NOP, GA) that carry nothing.
    const std::string strStream = B({'a', IAC, IAC, 'b', IAC, DO, 0, IAC, 241, 'c', IAC, SB, 44, 101, 0, 0, 0x25, 0x80,
                                     IAC, SE, IAC, WILL, 3, IAC, SB, 44, 102, IAC, IAC, IAC, SE, IAC, 249, IAC, IAC});
    // Every split from 0 (all in the second Feed) to the full size (all in the first) is tried, so
    // cuts fall inside IAC pairs, between a verb and its option and inside a subnegotiation; the
    // decoder must carry its partial state from one Feed to the next.
    for (std::size_t nCut = 0; nCut <= strStream.size(); ++nCut) {
        // A new decoder for each cut, so no state is left over from the previous split.
        CTelnetDecoder decoder;
        std::string strData;
        std::vector<TelnetCommand> commands;
        // Returning true lets the decoder go on; a handler that returns false ends the stream, as
        // AHandlerThatRefusesEndsTheStream shows.
        const auto Keep = [&](const TelnetCommand& command) {
            commands.push_back(command);
            return true;
        };
        EXPECT_TRUE(decoder.Feed(strStream.data(), nCut, strData, Keep));
        EXPECT_TRUE(decoder.Feed(strStream.data() + nCut, strStream.size() - nCut, strData, Keep));
        // Each IAC IAC gives one 0xFF of data, and the commands in between give no data at all.
        EXPECT_EQ(strData, B({'a', 0xFF, 'b', 'c', 0xFF})) << "cut at " << nCut;
        // Only DO, the two SBs and WILL become commands, so the one-byte commands 241 and 249 give
        // none; ASSERT stops the case before the indexing below if the count is wrong.
        ASSERT_EQ(commands.size(), 4u) << "cut at " << nCut;
        EXPECT_EQ(commands[0].byVerb, DO);
        EXPECT_EQ(commands[0].byOption, 0);
        EXPECT_EQ(commands[1].byVerb, SB);
        EXPECT_EQ(commands[1].byOption, 44);
        // The payload leaves out the option byte and the IAC SE that ends it.
        EXPECT_EQ(commands[1].strPayload, B({101, 0, 0, 0x25, 0x80}));
        EXPECT_EQ(commands[2].byVerb, WILL);
        EXPECT_EQ(commands[2].byOption, 3);
        // The escaped IAC IAC inside the payload comes out as one 0xFF, and the IAC SE after it
        // still ends the subnegotiation.
        EXPECT_EQ(commands[3].strPayload, B({102, 0xFF}));
    }
}

TEST(TelnetCodec, RefusesASubnegotiationPastTheBoundAndTakesNothingAfter)
{
    // The bound counts payload bytes after unescaping: the escaped cases put twice as many bytes
    // on the wire and are still taken at the bound.
    const std::size_t nBound = CTelnetDecoder::kMaxSubnegotiation;
    const struct {
        const char* pszCase;
        std::size_t nPayload;
        bool bIacs;  ///< the payload is IAC IAC pairs, each one byte of it
        bool bTaken;
    } cases[] = {
        {"at the bound", nBound, false, true},
        {"at the bound, escaped", nBound, true, true},
        {"one past", nBound + 1, false, false},
        {"one past, escaped", nBound + 1, true, false},
    };
    for (const auto& c : cases) {
        // The data before the subnegotiation shows that what precedes a refused one is still
        // delivered.
        std::string strStream = B({'a', IAC, SB, 44});
        for (std::size_t i = 0; i < c.nPayload; ++i)
            strStream += c.bIacs ? B({IAC, IAC}) : std::string("x");
        // The data and the DO after the SE show whether anything past the subnegotiation is taken.
        strStream += B({IAC, SE, 'b', IAC, DO, 1});
        CTelnetDecoder decoder;
        std::string strData;
        std::size_t nCommands = 0;
        const auto Count = [&](const TelnetCommand& command) {
            // No subnegotiation handed to the handler ever carries more than nBound payload bytes.
            EXPECT_LE(command.strPayload.size(), nBound) << c.pszCase;
            ++nCommands;
            return true;
        };
        EXPECT_EQ(decoder.Feed(strStream.data(), strStream.size(), strData, Count), c.bTaken) << c.pszCase;
        // IsOverlong tells a refusal for length apart from one by the handler.
        EXPECT_EQ(decoder.IsOverlong(), !c.bTaken) << c.pszCase;
        EXPECT_EQ(strData, c.bTaken ? "ab" : "a") << c.pszCase;
        // At the bound, the SB and the DO are both handed over; one past, not even the cut-off SB
        // reaches the handler.
        EXPECT_EQ(nCommands, c.bTaken ? 2u : 0u) << c.pszCase;
        // Once refused, a stream stays refused.
        EXPECT_EQ(decoder.Feed("c", 1, strData, Count), c.bTaken) << c.pszCase;
    }
}

TEST(TelnetCodec, AHandlerThatRefusesEndsTheStream)
{
    const std::string strStream = B({'a', IAC, DO, 1, 'b', IAC, DO, 2, 'c'});
    CTelnetDecoder decoder;
    std::string strData;
    // The handler refuses only option 2, so DO 1 is handled, 'b' is kept, and 'c' after the
    // refused command is never taken.
    EXPECT_FALSE(decoder.Feed(strStream.data(), strStream.size(), strData,
                              [](const TelnetCommand& command) { return command.byOption != 2; }));
    // The refusal came from the handler and not from a length, so the decoder is not overlong.
    EXPECT_FALSE(decoder.IsOverlong());
    EXPECT_EQ(strData, "ab");
}

TEST(TelnetCodec, CountsTheDataBytesOfAnEscapedPrefix)
{
    const std::string strEscaped = B({'a', IAC, IAC, 'b', IAC, IAC});
    // The count for a prefix of the escaped bytes: a lone IAC at the end adds nothing until its
    // pair is complete (prefixes 2 and 5), and a prefix of 7, longer than the 6 bytes, counts the
    // same as the whole string.
    const std::size_t expected[] = {0, 1, 1, 2, 3, 3, 4, 4};
    for (std::size_t nPrefix = 0; nPrefix < std::size(expected); ++nPrefix)
        EXPECT_EQ(EscapedDataLength(strEscaped, nPrefix), expected[nPrefix]) << nPrefix;
}

/// The answers to a sequence of negotiations, each as "VERB OPTION" bytes; "!" marks a
/// negotiation the options refused.
std::string Answers(CTelnetOptions& options, std::initializer_list<std::pair<unsigned char, unsigned char>> received)
{
    std::string strAll;
    std::string strAnswer;
    for (const auto& [byVerb, byOption] : received) {
        // strAnswer holds only the answer to this negotiation, possibly empty, as the repeated
        // cases show; on a refusal "!" is appended and the rest is skipped.
        if (!options.OnNegotiation(byVerb, byOption, strAnswer))
            return strAll + "!";
        strAll += strAnswer;
    }
    return strAll;
}

TEST(TelnetOptions, AnswersEachChangeOnceAndNoRepeat)
{
    // The first list holds the options this side may turn on, the second those the peer may; here
    // only binary, which goes on the wire as option 0.
    const auto Fresh = [] { return CTelnetOptions({static_cast<char>(kOptBinary)}, {static_cast<char>(kOptBinary)}); };
    const struct {
        const char* pszCase;
        std::initializer_list<std::pair<unsigned char, unsigned char>> received;
        std::string strAnswers;
    } cases[] = {
        {"an offer taken", {{WILL, 0}}, B({IAC, DO, 0})},
        {"an offer repeated", {{WILL, 0}, {WILL, 0}, {WILL, 0}}, B({IAC, DO, 0})},
        {"a request taken", {{DO, 0}, {DO, 0}}, B({IAC, WILL, 0})},
        {"switched on and off", {{DO, 0}, {DONT, 0}, {DONT, 0}}, B({IAC, WILL, 0, IAC, WONT, 0})},
        {"off while off", {{WONT, 0}, {DONT, 0}}, ""},
        {"a storm of one unknown option", {{DO, 99}, {DO, 99}, {DO, 99}, {WILL, 99}, {WILL, 99}},
         B({IAC, WONT, 99, IAC, DONT, 99})},
    };
    // Repeats of a negotiation already settled get no answer; the unknown option 99 is refused
    // once for each direction, WONT and DONT.
    for (const auto& c : cases) {
        // A fresh object for each case, so no option state carries over between them.
        CTelnetOptions options = Fresh();
        EXPECT_EQ(Answers(options, c.received), c.strAnswers) << c.pszCase;
    }
}

TEST(TelnetOptions, OurRequestIsSettledByItsAnswerWithoutAReply)
{
    CTelnetOptions options({static_cast<char>(kOptComPort)}, {static_cast<char>(kOptBinary)});
    // Ask sends the request and marks it as asked until the answer comes.
    EXPECT_EQ(options.Ask(ESide::Us, kOptComPort), B({IAC, WILL, 44}));
    EXPECT_EQ(options.Ask(ESide::Them, kOptBinary), B({IAC, DO, 0}));
    EXPECT_TRUE(options.IsAsked(ESide::Us, kOptComPort));
    // DO 44 answers our WILL and WONT 0 answers our DO, so neither gets a reply.
    EXPECT_EQ(Answers(options, {{DO, 44}, {WONT, 0}}), "");
    EXPECT_FALSE(options.IsAsked(ESide::Us, kOptComPort));
    EXPECT_TRUE(options.IsOn(ESide::Us, kOptComPort));
    EXPECT_FALSE(options.IsOn(ESide::Them, kOptBinary));
    // An option that is on is not asked for again.
    EXPECT_EQ(options.Ask(ESide::Us, kOptComPort), "");
}

TEST(TelnetOptions, APeerThatNegotiatesWithoutEndIsRefused)
{
    // Switching an option on and off gets an answer each time, until the bound.
    CTelnetOptions options({static_cast<char>(kOptBinary)}, {});
    std::string strAnswer;
    std::size_t nAnswered = 0;
    int nTaken = 0;
    while (options.OnNegotiation(nTaken % 2 == 0 ? DO : DONT, kOptBinary, strAnswer)) {
        nAnswered += strAnswer.size();
        ++nTaken;
        // This stops the loop if the bound is never reached.
        ASSERT_LE(nTaken, CTelnetOptions::kMaxNegotiations);
    }
    EXPECT_EQ(nTaken, CTelnetOptions::kMaxNegotiations);
    // Each change is answered by one three-byte WILL or WONT.
    EXPECT_EQ(nAnswered, 3u * CTelnetOptions::kMaxNegotiations);
    // Once past the bound, even a negotiation on another option is refused.
    EXPECT_FALSE(options.OnNegotiation(WONT, 7, strAnswer));
}

} // namespace
} // namespace pakrun::telnet
