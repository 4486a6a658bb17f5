#pragma once
// Console output of pakrun-cli: UTF-8 on stdout and stderr, the log converted from CP932.

#include "text/Cp932ToUtf8.h"

#include <QString>

#include <chrono>
#include <string>

namespace pakrun::cli {

/// CP932 bytes as text, as the desktop program reads them (the text library's FromCp932).
QString FromCp932(const std::string& strBytes);
/// Text as CP932 bytes, as the desktop program writes a title: a character CP932 lacks
/// becomes '?' (the text library's ToCp932).
std::string ToCp932(const QString& str);

/// The log title of the script at strPath: its file name in CP932. A name that is not UTF-8
/// (one from Windows) is taken as the CP932 bytes it is.
std::string TitleOf(const QString& strPath);

/// What the console shows for a decoded character of the log: a control character other
/// than TAB, CR and LF becomes U+FFFD, so that no byte a device sent drives the terminal.
char16_t ConsoleSafe(char16_t ch);

/// str with every control character but the line feed written as \xNN, so that text taken
/// from a script or a device cannot move the cursor or recolour the terminal; so are the
/// bytes of a file name that is not UTF-8 (FileNameFromBytes).
QString ShowControls(const QString& str);

/// Text on stdout. Once a write to stdout has failed (a closed pipe, a full disk), nothing
/// more is printed there; the program goes on and FinishStdout reports it.
void PrintOut(const QString& str);
/// Text on stderr, its control characters but the line feed written out (ShowControls).
void PrintErr(const QString& str);
/// Writes that reach a closed pipe fail with EPIPE instead of ending the program (Unix).
void IgnoreBrokenPipeSignal();
/// Flushes stdout. When printing failed on the way, says so once on stderr and turns a
/// success into kExitIoFailed; nExit otherwise.
int FinishStdout(int nExit);
/// "pakrun-cli: MESSAGE" on stderr.
void PrintError(const QString& strMessage);

/// Prints CP932 text to stdout as UTF-8 as it comes. stdout is fully buffered and flushed
/// at most every kFlushInterval, so a run of many short commands costs no write to the
/// console for each of them; a watcher still sees every line within that time.
class CLogPrinter {
public:
    static constexpr std::chrono::milliseconds kFlushInterval{100};

    CLogPrinter();
    /// Converts nSize bytes and hands them to stdout's buffer.
    void Print(const char* pData, std::size_t nSize);
    /// Flushes stdout when bForce is set or kFlushInterval has passed since the last flush.
    void Flush(bool bForce);

private:
    CCp932ToUtf8 m_converter;
    std::string m_strUtf8;  ///< reused for each piece
    std::chrono::steady_clock::time_point m_lastFlush;
    bool m_bDiscarded;  ///< stdout is the null device: nothing is converted for it
};

} // namespace pakrun::cli
