#pragma once
// The texts of the program's error boxes, UTF-8, in Japanese: the source texts of the
// translations. The engine hands a text out as a msg::Message, its template and the
// arguments that fill it; the programs translate the template (context "Engine") and fill it
// where they show it, so the engine itself stays free of any translation system.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

/// Marks an engine text for translation without translating it; lupdate reads it as
/// QT_TRANSLATE_NOOP (context, text).
#define PAKRUN_TRANSLATE_NOOP(context, text) text

namespace pakrun::msg {

/// pszTemplate with %1, %2, ... replaced by the arguments in order (at most nine).
std::string Format(const char* pszTemplate, const std::vector<std::string>& args);

struct Message;

/// What fills a placeholder of a message: a value shown as it stands (a number, a name, a
/// quoted setting), or a text of its own that is translated as well.
struct MessageArg {
    MessageArg(std::string strValue) : strValue(std::move(strValue)) {}
    MessageArg(const char* pszValue) : strValue(pszValue) {}
    MessageArg(Message text);

    std::string strValue;
    std::shared_ptr<const Message> pText;  ///< set for a text of its own
};

/// A text of the engine: a template (one of the texts below, or kLines) and the arguments
/// for its %1, %2, ...
struct Message {
    Message(const char* pszTemplate = "", std::vector<MessageArg> args = {})
        : pszTemplate(pszTemplate), args(std::move(args)) {}

    const char* pszTemplate;
    std::vector<MessageArg> args;
};

/// The message in the source language (Japanese): its template filled in.
std::string Compose(const Message& message);

/// Two texts on two lines; a layout, not a text to translate.
inline constexpr const char* kLines = "%1\n%2";

inline constexpr const char* kNoSignature = PAKRUN_TRANSLATE_NOOP("Engine", "★ 入力ファイルが「#Pakrun」で始まっていません！！");
inline constexpr const char* kSettingError = PAKRUN_TRANSLATE_NOOP("Engine", "★ $Setting：指定ミスがあります。");
inline constexpr const char* kFormatError = PAKRUN_TRANSLATE_NOOP("Engine", "★ 書式エラー発生！");
inline constexpr const char* kStartMissing = PAKRUN_TRANSLATE_NOOP("Engine", "★ 「>START」コマンドが抜けています！");
inline constexpr const char* kUnknownLine = PAKRUN_TRANSLATE_NOOP("Engine", "★ 認識不能なパラメータです！");
inline constexpr const char* kStartNotFound = PAKRUN_TRANSLATE_NOOP("Engine", "★ 「>START」コマンドが見当たりません！");
inline constexpr const char* kPacketNumberGap = PAKRUN_TRANSLATE_NOOP("Engine", "★ パケット番号に空き、または\n重複があります！");
inline constexpr const char* kQuotedTextError = PAKRUN_TRANSLATE_NOOP("Engine", "★ 文字列形式のデータ指定で書式エラーを検出しました！");
inline constexpr const char* kPacketMemory = PAKRUN_TRANSLATE_NOOP("Engine", "★ パケット定義用メモリの取得に失敗しました！");
inline constexpr const char* kPacketDataRead = PAKRUN_TRANSLATE_NOOP("Engine", "★ パケットデータの読み取りに失敗しました！");
inline constexpr const char* kBccError = PAKRUN_TRANSLATE_NOOP("Engine", "★ BCC指定にミスがあります！");
inline constexpr const char* kChecksumError = PAKRUN_TRANSLATE_NOOP("Engine", "★ チェックサム指定にミスがあります！");
inline constexpr const char* kByteRange = PAKRUN_TRANSLATE_NOOP("Engine", "★ データは 0～255(FFh) にして下さい！");
inline constexpr const char* kPacketFormat = PAKRUN_TRANSLATE_NOOP("Engine", "★ パケット定義に書式エラーがあります！");
inline constexpr const char* kWaitError = PAKRUN_TRANSLATE_NOOP("Engine", "★ >WAIT：指定ミスがあります。");
inline constexpr const char* kTimeoutError = PAKRUN_TRANSLATE_NOOP("Engine", "★ $Timeout：指定ミスがあります。");
inline constexpr const char* kBadPacketNumber = PAKRUN_TRANSLATE_NOOP("Engine", "★ パケット番号が不適当です！");
inline constexpr const char* kSendAnyByte = PAKRUN_TRANSLATE_NOOP("Engine", "★ 「??」を含むパケットは送信できません！");
inline constexpr const char* kRepeatError = PAKRUN_TRANSLATE_NOOP("Engine", "★ >REPEAT：回数は 1～1000000 で指定して下さい！");
inline constexpr const char* kRepeatDepth = PAKRUN_TRANSLATE_NOOP("Engine", "★ >REPEAT の入れ子は 8 段までです！");
inline constexpr const char* kRepeatWithoutNext = PAKRUN_TRANSLATE_NOOP("Engine", "★ >REPEAT に対応する >NEXT がありません！");
inline constexpr const char* kNextWithoutRepeat = PAKRUN_TRANSLATE_NOOP("Engine", "★ >REPEAT のない >NEXT です！");
inline constexpr const char* kLogTimeError = PAKRUN_TRANSLATE_NOOP("Engine", "★ $LogTime：「$LogTime ms」と指定して下さい！");
inline constexpr const char* kModemLineError = PAKRUN_TRANSLATE_NOOP("Engine", "★ %1：0 か 1 で指定して下さい！");
inline constexpr const char* kBreakError = PAKRUN_TRANSLATE_NOOP("Engine", "★ >BREAK：長さは 10～10000 ms で指定して下さい！");
inline constexpr const char* kBadReceive = PAKRUN_TRANSLATE_NOOP("Engine", "★ 受信待ちコマンドの指定が不適当です！");
inline constexpr const char* kReceiveBuffer = PAKRUN_TRANSLATE_NOOP("Engine", "★ 受信バッファの獲得に失敗しました！");

inline constexpr const char* kReceiveTimeout = PAKRUN_TRANSLATE_NOOP("Engine", "★ 受信タイムアウト（%1 ms）");
/// What is wrong on a line of a saved log (%1 from 1) that a replay reads.
inline constexpr const char* kLogLine = PAKRUN_TRANSLATE_NOOP("Engine", "%1 行目: %2");
inline constexpr const char* kStrictRefusal = PAKRUN_TRANSLATE_NOOP("Engine", "%1：スクリプト言語の拡張です。--strict では使えません。");

/// Why a run stopped with its log kept: a receive reached its limit (%1 MiB), or memory ran out.
inline constexpr const char* kReceiveLimit = PAKRUN_TRANSLATE_NOOP("Engine", "受信したデータが 1 回の受信の上限 %1 MiB に達しました");
inline constexpr const char* kOutOfMemory = PAKRUN_TRANSLATE_NOOP("Engine", "メモリが足りなくなりました");

/// Box of a run whose receive timed out after nMs milliseconds.
inline Message ReceiveTimeout(unsigned int nMs)
{
    return {kReceiveTimeout, {std::to_string(nMs)}};
}

/// An extension of the language that a strict check refuses, named by name.
inline Message StrictRefusal(std::string_view name)
{
    return {kStrictRefusal, {std::string(name)}};
}

/// What is wrong with the settings of $Setting, the line below kSettingError.
inline constexpr const char* kSettingsPartCount = PAKRUN_TRANSLATE_NOOP("Engine", 
    "項目が %1 個あります。「ボーレート,パリティ,データビット,ストップビット」の 4 項目を"
    "「,」で区切って指定して下さい（例: 9600,n,8,1）。");
inline constexpr const char* kBaudMissing = PAKRUN_TRANSLATE_NOOP("Engine", "ボーレートがありません。1 以上の整数で指定して下さい。");
inline constexpr const char* kBaudBad = PAKRUN_TRANSLATE_NOOP("Engine", "ボーレート %1 は使えません。1 以上の整数で指定して下さい。");
inline constexpr const char* kParityMissing = PAKRUN_TRANSLATE_NOOP("Engine", "パリティがありません。n, e, o, m, s のいずれかで指定して下さい。");
inline constexpr const char* kParityBad = PAKRUN_TRANSLATE_NOOP("Engine", "パリティ %1 は使えません。n, e, o, m, s のいずれかで指定して下さい。");
inline constexpr const char* kDataBitsMissing = PAKRUN_TRANSLATE_NOOP("Engine", "データビットがありません。5, 6, 7, 8 のいずれかで指定して下さい。");
inline constexpr const char* kDataBitsBad = PAKRUN_TRANSLATE_NOOP("Engine", "データビット %1 は使えません。5, 6, 7, 8 のいずれかで指定して下さい。");
inline constexpr const char* kStopBitsMissing = PAKRUN_TRANSLATE_NOOP("Engine", "ストップビットがありません。1, 1.5, 2 のいずれかで指定して下さい。");
inline constexpr const char* kStopBitsBad = PAKRUN_TRANSLATE_NOOP("Engine", "ストップビット %1 は使えません。1, 1.5, 2 のいずれかで指定して下さい。");

/// Caption of every box above.
inline constexpr const char* kCaption = PAKRUN_TRANSLATE_NOOP("Engine", "エラー");

} // namespace pakrun::msg
