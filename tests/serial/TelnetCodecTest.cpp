// The Telnet layer: data with IAC doubled, negotiations and subnegotiations taken apart
// wherever the stream is cut.

#include "serial/TelnetCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pakrun::telnet {
namespace {

std::string B(std::initializer_list<int> bytes)
{
    std::string str;
    for (const int n : bytes)
        str += static_cast<char>(n);
    return str;
}

TEST(TelnetCodec, EscapesIacInDataAndSubnegotiations)
{
    const std::string strData = B({0x00, 0xFF, 0x41, 0xFF, 0xFF});
    EXPECT_EQ(EscapeData(reinterpret_cast<const unsigned char*>(strData.data()), strData.size()),
              B({0x00, 0xFF, 0xFF, 0x41, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Negotiation(WILL, kOptComPort), B({IAC, WILL, 44}));
    EXPECT_EQ(Subnegotiation(kOptComPort, B({1, 0, 0, 0xFF, 0})), B({IAC, SB, 44, 1, 0, 0, 0xFF, 0xFF, 0, IAC, SE}));
}

TEST(TelnetCodec, DecodesTheSameWhereverTheStreamIsCut)
{
    // Data around every kind of command, IAC IAC in data and in a subnegotiation, and the
    // one-byte commands (NOP, GA) that carry nothing.
    const std::string strStream = B({'a', IAC, IAC, 'b', IAC, DO, 0, IAC, 241, 'c', IAC, SB, 44, 101, 0, 0, 0x25, 0x80,
                                     IAC, SE, IAC, WILL, 3, IAC, SB, 44, 102, IAC, IAC, IAC, SE, IAC, 249, IAC, IAC});
    for (std::size_t nCut = 0; nCut <= strStream.size(); ++nCut) {
        CTelnetDecoder decoder;
        std::string strData;
        std::vector<TelnetCommand> commands;
        decoder.Feed(strStream.data(), nCut, strData, commands);
        decoder.Feed(strStream.data() + nCut, strStream.size() - nCut, strData, commands);
        EXPECT_EQ(strData, B({'a', 0xFF, 'b', 'c', 0xFF})) << "cut at " << nCut;
        ASSERT_EQ(commands.size(), 4u) << "cut at " << nCut;
        EXPECT_EQ(commands[0].byVerb, DO);
        EXPECT_EQ(commands[0].byOption, 0);
        EXPECT_EQ(commands[1].byVerb, SB);
        EXPECT_EQ(commands[1].byOption, 44);
        EXPECT_EQ(commands[1].strPayload, B({101, 0, 0, 0x25, 0x80}));
        EXPECT_EQ(commands[2].byVerb, WILL);
        EXPECT_EQ(commands[2].byOption, 3);
        EXPECT_EQ(commands[3].strPayload, B({102, 0xFF}));
    }
}

} // namespace
} // namespace pakrun::telnet
