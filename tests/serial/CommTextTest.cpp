// The causes of port failures in both languages: real devices that fail to open (a missing
// device, a file that is no terminal, a pseudo-terminal in use, a TCP port where no server
// listens, a host name that does not resolve) give their cause in Japanese by default and in
// English with the English translation, and every message names the device.

#include "lang/SystemText.h"
#include "serial/CommText.h"
#include "serial/DeviceChoice.h"

#include "PtyDevice.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pakrun {
namespace {

using test::CLanguageScope;
using test::CPtyDevice;

/// A TCP port of this machine where nothing listens: bound once, then released.
int UnusedTcpPort()
{
    // Listening on port 0 lets the system pick a free port. Closing the server right after means a
    // connection to that port finds no listener. If the listen fails, the result is 0.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int nPort = server.serverPort();
    server.close();
    return nPort;
}

/// What a failed open of strDevice throws, in the language eLanguage.
std::optional<CCommError> OpenFailure(const std::string& strDevice, ELanguage eLanguage)
{
    // The scope holds eLanguage while the port is made and opened, so the cause comes worded in
    // that language.
    const CLanguageScope language(eLanguage);
    const std::unique_ptr<ICommPort> pPort = MakeDevicePort(strDevice);
    ICommPort& port = *pPort;
    try {
        port.OpenPort(LineSettings());
    } catch (const CCommError& e) {
        // Even a failed open must leave the port closed. Every case checks this in both languages.
        EXPECT_FALSE(port.IsOpen()) << strDevice;
        return e;
    }
    // Reached only when the open succeeded; the caller's ASSERT_TRUE then fails the case.
    return std::nullopt;
}

/// A device that cannot be opened, made for one case, with what it needs meanwhile.
struct FailingDevice {
    std::string strDevice;
    // The shared pointers keep the temporary folder, the pseudo-terminal and the holding port
    // alive as long as the FailingDevice. This keeps the device failing in the same way for both
    // languages.
    std::shared_ptr<QTemporaryDir> pDir = nullptr;   ///< the folder of a file
    std::shared_ptr<CPtyDevice> pPty = nullptr;      ///< a pseudo-terminal
    std::shared_ptr<ICommPort> pHolder = nullptr;  ///< a port that holds the device
};

struct FailureCase {
    const char* pszName;
    // fnMake builds a fresh device each time the parameterised test runs, so one case's holder or
    // folder never outlives it.
    std::function<FailingDevice()> fnMake;
    /// The cause, given the device, in Japanese and in English.
    std::function<std::string(const std::string&)> fnJapanese;
    std::function<std::string(const std::string&)> fnEnglish;
};

std::string HostPortOf(const std::string& strUrl)
{
    return strUrl.substr(strUrl.find("://") + 3);
}

const FailureCase kFailureCases[] = {
    {"MissingDevice", [] { return FailingDevice{"/dev/pakrun-no-such-device"}; },
     [](const std::string&) { return std::string("デバイスがありません"); },
     [](const std::string&) { return std::string("the device does not exist"); }},
    {"RegularFile",
     [] {
         // The folder is kept in the result so the file survives until the test ends.
         auto pDir = std::make_shared<QTemporaryDir>();
         const QString strFile = pDir->filePath(QStringLiteral("not-a-tty"));
         QFile file(strFile);
         // Opening write-only creates the empty file; QFile closes it when it leaves scope,
         // leaving a plain file that is no terminal.
         EXPECT_TRUE(file.open(QIODevice::WriteOnly));
         return FailingDevice{strFile.toStdString(), pDir};
     },
     [](const std::string&) { return std::string("シリアルデバイスではありません"); },
     [](const std::string&) { return std::string("it is not a serial device"); }},
    {"DeviceInUse",
     [] {
         auto pPty = std::make_shared<CPtyDevice>();
         // The holder opens the slave first, so the open under test finds the device taken. The
         // holder rides along in FailingDevice to stay open.
         std::shared_ptr<ICommPort> pHolder = MakeDevicePort(pPty->SlavePath());
         pHolder->OpenPort(LineSettings());
         return FailingDevice{pPty->SlavePath(), nullptr, pPty, pHolder};
     },
     [](const std::string&) { return std::string("デバイスは他のプログラムか他のポートが使用中です"); },
     [](const std::string&) { return std::string("the device is in use by another program or another port"); }},
    {"ConnectionRefused",
     [] { return FailingDevice{"rfc2217://127.0.0.1:" + std::to_string(UnusedTcpPort())}; },
     [](const std::string& strUrl) {
         // The expected cause depends on the device, because it names the host and port that
         // UnusedTcpPort chose.
         return "接続を拒否されました。" + HostPortOf(strUrl) + " で待ち受けているサーバがありません";
     },
     [](const std::string& strUrl) {
         return "the connection was refused: no server listens on " + HostPortOf(strUrl);
     }},
    {"UnknownHost", [] { return FailingDevice{"socket://no-such-host.invalid:2000"}; },
     [](const std::string&) { return std::string("ホスト名 \"no-such-host.invalid\" を解決できません"); },
     [](const std::string&) {
         return std::string("unknown host \"no-such-host.invalid\": its name cannot be resolved");
     }},
};

class PortFailureCause : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PortFailureCause, IsJapaneseByDefaultAndEnglishWithTheTranslation)
{
    // One device serves both languages, so the second open meets the same failure as the first.
    const FailingDevice device = GetParam().fnMake();
    for (const ELanguage eLanguage : {ELanguage::Japanese, ELanguage::English}) {
        const std::optional<CCommError> error = OpenFailure(device.strDevice, eLanguage);
        ASSERT_TRUE(error) << device.strDevice << " opened";
        const std::string strExpected = eLanguage == ELanguage::Japanese ? GetParam().fnJapanese(device.strDevice)
                                                                          : GetParam().fnEnglish(device.strDevice);
        EXPECT_EQ(error->Device(), device.strDevice);
        EXPECT_EQ(error->Cause(), strExpected);
        // The full message is the device, a colon and a space, then the cause.
        EXPECT_EQ(std::string(error->what()), device.strDevice + ": " + strExpected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PortFailureCause, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.pszName; });

struct SystemCauseCase {
    int nErrno;
    const char* pszJapanese;
    const char* pszEnglish;  ///< empty: the system's own text with the error's name
};

class SystemCause : public ::testing::TestWithParam<SystemCauseCase> {};

TEST_P(SystemCause, IsOurWordsForTheCommonErrorsAndTheSystemsForTheRest)
{
    const SystemCauseCase& c = GetParam();
    // The system's own text for the errno, the same text a Qt device error carries.
    const QString strSystem = qt_error_string(c.nErrno);
    // The text must map back to the errno it came from; the rest of the check rests on that round
    // trip.
    EXPECT_EQ(CSystemText::ErrnoOfText(strSystem), c.nErrno);
    {
        const CLanguageScope japanese(ELanguage::Japanese);
        // With no Japanese text given, the expected cause is the system text followed by the
        // error's name in full-width parentheses.
        const QString strExpected = *c.pszJapanese ? QString::fromUtf8(c.pszJapanese)
                                                   : strSystem + QStringLiteral("（%1）").arg(CSystemText::ErrnoName(c.nErrno));
        EXPECT_EQ(CCommText::CauseOfQtText(strSystem), strExpected);
    }
    const CLanguageScope english(ELanguage::English);
    const QString strExpected = *c.pszEnglish ? QString::fromUtf8(c.pszEnglish)
                                              : strSystem + QStringLiteral(" (%1)").arg(CSystemText::ErrnoName(c.nErrno));
    EXPECT_EQ(CCommText::CauseOfQtText(strSystem), strExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemCause,
    ::testing::Values(SystemCauseCase{ENOENT, "デバイスがありません", "the device does not exist"},
                      SystemCauseCase{EACCES, "デバイスを使う権限がありません", "no permission to use the device"},
                      SystemCauseCase{EPERM, "デバイスを使う権限がありません", "no permission to use the device"},
                      SystemCauseCase{EBUSY, "デバイスは他のプログラムが使用中です", "the device is in use by another program"},
                      SystemCauseCase{ENXIO, "デバイスが応答しません（接続されていないか、取り外されています）",
                                      "the device does not respond (it is not connected or was removed)"},
                      SystemCauseCase{ENODEV, "デバイスが応答しません（接続されていないか、取り外されています）",
                                      "the device does not respond (it is not connected or was removed)"},
                      SystemCauseCase{EIO, "デバイスとの入出力でエラーが起きました", "an input/output error occurred on the device"},
                      SystemCauseCase{ENOTTY, "シリアルデバイスではありません", "it is not a serial device"},
                      SystemCauseCase{ETIMEDOUT, "時間内に応答がありませんでした", "no answer in time"},
                      SystemCauseCase{ECONNREFUSED, "接続を拒否されました", "the connection was refused"},
                      SystemCauseCase{EHOSTUNREACH, "相手のホストに届きません", "the host cannot be reached"},
                      SystemCauseCase{EPROTO, "", ""}, SystemCauseCase{ENOSPC, "", ""}),
    [](const ::testing::TestParamInfo<SystemCauseCase>& info) { return CSystemText::ErrnoName(info.param.nErrno).toStdString(); });

TEST(NetworkCause, TellsTheBoundInEachLanguage)
{
    using namespace std::chrono_literals;
    const struct {
        ELanguage eLanguage;
        QString strNoAnswer;
        QString strConnecting;
        QString strTookNoData;
    } cases[] = {
        {ELanguage::Japanese, QStringLiteral("h:1 から 5 秒以内に応答がありません"),
         QStringLiteral("h:1 から 5 秒以内に応答がありません（接続中）"),
         QStringLiteral("回線が切れました。h:1 が 5 秒の間データを受け取りませんでした")},
        {ELanguage::English, QStringLiteral("no answer from h:1 within 5 seconds"),
         QStringLiteral("no answer from h:1 within 5 seconds (connecting)"),
         QStringLiteral("the line was lost: h:1 took no data for 5 seconds")},
    };
    for (const auto& c : cases) {
        const CLanguageScope language(c.eLanguage);
        // The bound of 5000 ms is shown in whole seconds, "5 seconds"; the last argument false
        // leaves the message without the connecting note.
        EXPECT_EQ(CCommText::NoAnswerWithin(QStringLiteral("h:1"), 5000ms, false), c.strNoAnswer);
        // With true, the message gains "(connecting)", or "（接続中）" in Japanese.
        EXPECT_EQ(CCommText::NoAnswerWithin(QStringLiteral("h:1"), 5000ms, true), c.strConnecting);
        // TookNoDataFor reports a lost line, not a missing answer, though it uses the same host
        // and bound.
        EXPECT_EQ(CCommText::TookNoDataFor(QStringLiteral("h:1"), 5000ms), c.strTookNoData);
    }
}

TEST(SystemCause, NamesTheErrorOfTheRest)
{
    EXPECT_EQ(CSystemText::ErrnoName(EPROTO), QStringLiteral("EPROTO"));
    // Text that is no system error message maps to 0, not to a guessed errno.
    EXPECT_EQ(CSystemText::ErrnoOfText(QStringLiteral("Permission error while locking the device")), 0);
}

} // namespace
} // namespace pakrun
