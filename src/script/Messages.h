#pragma once
// The texts of the program's error boxes, UTF-8. Each is shown exactly as written.

#include <string>

namespace pakrun::msg {

inline constexpr const char* kNoSignature = "★ 入力ファイルが「#Pakrun」で始まっていません！！";
inline constexpr const char* kSettingError = "★ $Setting：指定ミスがあります。";
inline constexpr const char* kFormatError = "★ 書式エラー発生！";
inline constexpr const char* kStartMissing = "★ 「>START」コマンドが抜けています！";
inline constexpr const char* kUnknownLine = "★ 認識不能なパラメータです！";
inline constexpr const char* kStartNotFound = "★ 「>START」コマンドが見当たりません！";
inline constexpr const char* kPacketNumberGap = "★ パケット番号に空き、または\n重複があります！";
inline constexpr const char* kQuotedTextError = "★ 文字列形式のデータ指定で書式エラーを検出しました！";
inline constexpr const char* kPacketMemory = "★ パケット定義用メモリの取得に失敗しました！";
inline constexpr const char* kPacketDataRead = "★ パケットデータの読み取りに失敗しました！";
inline constexpr const char* kBccError = "★ BCC指定にミスがあります！";
inline constexpr const char* kChecksumError = "★ チェックサム指定にミスがあります！";
inline constexpr const char* kByteRange = "★ データは 0～255(FFh) にして下さい！";
inline constexpr const char* kPacketFormat = "★ パケット定義に書式エラーがあります！";
inline constexpr const char* kWaitError = "★ >WAIT：指定ミスがあります。";
inline constexpr const char* kTimeoutError = "★ $Timeout：指定ミスがあります。";
inline constexpr const char* kBadPacketNumber = "★ パケット番号が不適当です！";
inline constexpr const char* kBadReceive = "★ 受信待ちコマンドの指定が不適当です！";
inline constexpr const char* kReceiveBuffer = "★ 受信バッファの獲得に失敗しました！";

/// Box of a run whose receive timed out after nMs milliseconds.
inline std::string ReceiveTimeout(unsigned int nMs)
{
    return "★ 受信タイムアウト（" + std::to_string(nMs) + " ms）";
}

/// An extension of the language that a strict check refuses, named by pszName.
inline std::string StrictRefusal(const char* pszName)
{
    return std::string(pszName) + ": an extension of the script language, refused by --strict";
}

/// Caption of every box above.
inline constexpr const char* kCaption = "エラー";

} // namespace pakrun::msg
