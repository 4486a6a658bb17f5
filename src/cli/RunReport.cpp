/*
 * Turns a list of script records into a CI report, either JUnit XML through QXmlStreamWriter or
 * JSON built by hand around QJsonDocument fragments. Both writers stream straight to a QIODevice.
 * Each record's log and step list are files that are rewound and read in pieces, so neither report
 * holds a whole log or step list in memory. Steps enter the step file as one compact JSON line
 * each through AppendStep, and come back out inside the JSON report, re-indented. The by-path
 * functions pick the format from the file extension, and the byte-array variants run the same
 * writers into a QBuffer.
 */
#include "cli/RunReport.h"

#include "cli/Console.h"
#include "text/Cp932ToUtf8.h"

#include <QBuffer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>

#include <cmath>

namespace pakrun::cli {

namespace {

QString IsoTime(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

double Seconds(const ScriptRecord& script)
{
    // Whole milliseconds between start and end, given as seconds: 1500 ms gives 1.5, and an end
    // before the start gives a negative value.
    return static_cast<double>(script.started.msecsTo(script.ended)) / 1000.0;
}

/// "FILE:LINE: MESSAGE", or "FILE: MESSAGE" for an error of no line.
QString ErrorText(const ScriptRecord& script)
{
    const ErrorRecord& error = *script.error;
    const QString strWhere = error.nLine ? QStringLiteral("%1:%2").arg(script.strFile).arg(*error.nLine) : script.strFile;
    return strWhere + QStringLiteral(": ") + error.strMessage;
}

/// The text without the characters that XML 1.0 cannot carry (control characters other
/// than tab, line feed and carriage return; lone surrogates), each replaced by U+FFFD.
QString XmlText(const QString& str)
{
    QString strOut = str;
    // Works on a copy in UTF-16 code units, so a valid surrogate pair is left as it is and only
    // unpaired halves are replaced.
    for (qsizetype i = 0; i < strOut.size(); ++i) {
        const char16_t c = strOut[i].unicode();
        const bool bControl = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        bool bLoneSurrogate = false;
        // A high surrogate is lone when it is the last unit or the next unit is not a low
        // surrogate; a low surrogate is lone when it comes first or is not preceded by a high one.
        if (QChar::isHighSurrogate(c))
            bLoneSurrogate = i + 1 >= strOut.size() || !strOut[i + 1].isLowSurrogate();
        else if (QChar::isLowSurrogate(c))
            bLoneSurrogate = i == 0 || !strOut[i - 1].isHighSurrogate();
        // U+FFFE and U+FFFF are not XML characters either, so they are replaced like control
        // characters.
        if (bControl || bLoneSurrogate || c == 0xFFFE || c == 0xFFFF)
            strOut[i] = QChar(QChar::ReplacementCharacter);
    }
    return strOut;
}

/// A decoded character as XML 1.0 can carry it: a control character other than tab, line
/// feed and carriage return becomes U+FFFD (CP932 decodes to no surrogate).
char16_t XmlSafe(char16_t ch)
{
    const bool bControl = ch < 0x20 && ch != u'\t' && ch != u'\n' && ch != u'\r';
    // Passed to the CP932 converter in WriteLog as its per-character mapping, so the log needs no
    // second pass through XmlText.
    return bControl || ch == 0xFFFE || ch == 0xFFFF ? char16_t{0xFFFD} : ch;
}

/// The log as the <system-out> text, read and converted in pieces, so that a long log is
/// never held whole.
void WriteLog(QXmlStreamWriter& xml, QIODevice* pLog)
{
    xml.writeStartElement(QStringLiteral("system-out"));
    // Writing empty characters closes the start tag, so an empty or missing log still gives an
    // opening and a closing tag rather than a self-closed element.
    xml.writeCharacters(QString());
    if (pLog != nullptr && pLog->seek(0)) {
        constexpr qint64 kPiece = 256 * 1024;
        CCp932ToUtf8 converter(XmlSafe);
        QByteArray piece(kPiece, Qt::Uninitialized);
        std::string strUtf8;
        // Reads until end of file or a read error (0 or -1), and stops early once the writer has
        // failed, so a broken output does not drain the rest of the log.
        for (qint64 nRead = pLog->read(piece.data(), kPiece); nRead > 0 && !xml.hasError();
             nRead = pLog->read(piece.data(), kPiece)) {
            strUtf8.clear();
            converter.Convert(piece.constData(), static_cast<std::size_t>(nRead), strUtf8);
            xml.writeCharacters(QString::fromUtf8(strUtf8.data(), static_cast<qsizetype>(strUtf8.size())));
        }
    }
    xml.writeEndElement();
}

/// The <failure> or <error> of a script that did not finish.
void WriteProblem(QXmlStreamWriter& xml, const ScriptRecord& script)
{
    // The same split as the counts in WriteJunitReport: a timeout or a cancel is a failure, and
    // every other unfinished outcome is an error, so the element written here agrees with the
    // suite's totals.
    const bool bFailure = script.eOutcome == EScriptOutcome::Timeout || script.eOutcome == EScriptOutcome::Cancelled;
    const QString strText = XmlText(script.error ? ErrorText(script) : OutcomeName(script.eOutcome));
    xml.writeStartElement(bFailure ? QStringLiteral("failure") : QStringLiteral("error"));
    xml.writeAttribute(QStringLiteral("type"), OutcomeName(script.eOutcome));
    xml.writeAttribute(QStringLiteral("message"), strText);
    xml.writeCharacters(strText);
    xml.writeEndElement();
}

void WriteTestCase(QXmlStreamWriter& xml, const ScriptRecord& script)
{
    xml.writeStartElement(QStringLiteral("testcase"));
    xml.writeAttribute(QStringLiteral("classname"), QStringLiteral("pakrun"));
    const QString strName = QFileInfo(script.strFile).fileName();
    xml.writeAttribute(QStringLiteral("name"),
                       XmlText(script.nPass > 0 ? QStringLiteral("%1 #%2").arg(strName, QString::number(script.nPass)) : strName));
    xml.writeAttribute(QStringLiteral("file"), XmlText(script.strFile));
    xml.writeAttribute(QStringLiteral("time"), QString::number(Seconds(script), 'f', 3));
    if (script.eOutcome != EScriptOutcome::Finished)
        WriteProblem(xml, script);
    WriteLog(xml, script.pLog.get());
    xml.writeEndElement();
}

/// A number of milliseconds with at most three decimals.
double RoundMs(double dMs)
{
    // Rounds to microseconds: 12.34567 becomes 12345.67, which rounds to 12346 and gives 12.346.
    return std::round(dMs * 1000.0) / 1000.0;
}

QJsonObject StepJson(const StepRecord& step)
{
    QJsonObject object{
        {QStringLiteral("line"), step.nLine},
        {QStringLiteral("command"), step.strCommand},
        {QStringLiteral("status"), step.status ? QJsonValue(*step.status) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("bytes"), step.nBytes},
        {QStringLiteral("ms"), RoundMs(step.dMs)},
    };
    // Both byte times appear only when the record has them; otherwise the members are absent
    // rather than null.
    if (step.byteTimes) {
        object.insert(QStringLiteral("first_byte_ms"), static_cast<double>(step.byteTimes->nFirstMs));
        object.insert(QStringLiteral("last_byte_ms"), static_cast<double>(step.byteTimes->nLastMs));
    }
    return object;
}

/// The script's object without its steps.
QJsonObject ScriptJson(const ScriptRecord& script)
{
    QJsonValue error(QJsonValue::Null);
    if (script.error) {
        error = QJsonObject{
            {QStringLiteral("line"), script.error->nLine ? QJsonValue(*script.error->nLine) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("message"), script.error->strMessage},
        };
    }
    QJsonObject json{
        {QStringLiteral("file"), script.strFile},
        {QStringLiteral("device"), script.strDevice},
        {QStringLiteral("settings"), script.strSettings},
        {QStringLiteral("outcome"), OutcomeName(script.eOutcome)},
        {QStringLiteral("exit"), script.nExit},
        {QStringLiteral("started"), IsoTime(script.started)},
        {QStringLiteral("ended"), IsoTime(script.ended)},
        {QStringLiteral("error"), error},
    };
    if (script.nPass > 0)
        json.insert(QStringLiteral("pass"), script.nPass);
    return json;
}

/// text with every line indented by nSpaces.
QByteArray Indented(QByteArray text, int nSpaces)
{
    const QByteArray indent(nSpaces, ' ');
    // Every line feed, a trailing one included, is followed by the indent. WriteScriptJson calls
    // this on text whose last line feed was chopped, so no stray indent ends it.
    return indent + text.replace('\n', '\n' + indent);
}

/// One script of the JSON report, its steps streamed from their file: its members as
/// QJsonDocument writes them, and "steps" last (as that order puts it), one step a line.
bool WriteScriptJson(QIODevice& out, const ScriptRecord& script)
{
    // QJsonDocument indents members by four spaces. Eight more puts them at twelve, the depth of
    // the "steps" key, and puts the opening brace at eight inside the scripts array.
    QByteArray object = QJsonDocument(ScriptJson(script)).toJson(QJsonDocument::Indented);
    object.chop(3);  // "\n}\n": the members stay open for the steps
    bool bOk = out.write(Indented(object, 8) + ",\n            \"steps\": [") >= 0;
    const char* pszSeparator = "\n";
    if (script.pSteps != nullptr && script.pSteps->seek(0)) {
        // readLine gives an empty array at end of file, which ends the loop; trimmed drops the
        // line feed that AppendStep wrote.
        for (QByteArray line = script.pSteps->readLine(); bOk && !line.isEmpty(); line = script.pSteps->readLine()) {
            bOk = out.write(pszSeparator) >= 0 && out.write(QByteArray(16, ' ') + line.trimmed()) >= 0;
            pszSeparator = ",\n";
        }
    }
    // The separator changes to ",\n" after the first step, so it tells whether any step was
    // written. None gives "steps": [] on one line; otherwise the array closes on a line of its
    // own.
    const bool bAny = pszSeparator[0] == ',';
    return bOk && out.write(bAny ? "\n            ]\n        }" : "]\n        }") >= 0;
}

} // namespace

QString OutcomeName(EScriptOutcome eOutcome)
{
    switch (eOutcome) {
    case EScriptOutcome::Finished: return QStringLiteral("finished");
    case EScriptOutcome::Cancelled: return QStringLiteral("cancelled");
    case EScriptOutcome::Timeout: return QStringLiteral("timeout");
    case EScriptOutcome::ScriptError: return QStringLiteral("script-error");
    case EScriptOutcome::PortFailed: return QStringLiteral("port-failed");
    case EScriptOutcome::OutOfMemory: return QStringLiteral("out-of-memory");
    }
    return QString();
}

bool WriteJunitReport(const std::vector<ScriptRecord>& scripts, QIODevice& out)
{
    int nFailures = 0;
    int nErrors = 0;
    double dSeconds = 0;
    // The totals are counted first because the testsuite's attributes must be written before any
    // testcase element.
    for (const ScriptRecord& script : scripts) {
        if (script.eOutcome == EScriptOutcome::Timeout || script.eOutcome == EScriptOutcome::Cancelled)
            ++nFailures;
        else if (script.eOutcome != EScriptOutcome::Finished)
            ++nErrors;
        dSeconds += Seconds(script);
    }
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeStartElement(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("pakrun"));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(scripts.size()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(nFailures));
    xml.writeAttribute(QStringLiteral("errors"), QString::number(nErrors));
    xml.writeAttribute(QStringLiteral("time"), QString::number(dSeconds, 'f', 3));
    // The suite's timestamp is the first record's start, in UTC without milliseconds; an empty
    // list writes no timestamp.
    if (!scripts.empty())
        xml.writeAttribute(QStringLiteral("timestamp"), scripts.front().started.toUTC().toString(Qt::ISODate));
    for (const ScriptRecord& script : scripts)
        WriteTestCase(xml, script);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer reports a failed device write as an error, which is how a failure of out becomes
    // false.
    return !xml.hasError();
}

StepRecord ToStepRecord(const RunStep& step)
{
    StepRecord record;
    // RunStep counts lines from 0, and the record counts them from 1.
    record.nLine = step.nLine + 1;
    record.strCommand = FromCp932(step.strCommand);
    if (step.status)
        record.status = QString::fromLatin1(StatusText(*step.status));
    record.nBytes = step.nBytes;
    record.dMs = std::chrono::duration<double, std::milli>(step.duration).count();
    record.byteTimes = step.byteTimes;
    return record;
}

void AppendStep(QIODevice& out, const StepRecord& step)
{
    // Compact output has no line feeds inside it, so each step is exactly one line, which
    // WriteScriptJson relies on when it reads the file back line by line.
    out.write(QJsonDocument(StepJson(step)).toJson(QJsonDocument::Compact) + '\n');
}

bool WriteJsonReport(const std::vector<ScriptRecord>& scripts, QIODevice& out)
{
    bool bOk = out.write("{\n    \"scripts\": [") >= 0;
    for (std::size_t i = 0; bOk && i < scripts.size(); ++i)
        bOk = out.write(i == 0 ? "\n" : ",\n") >= 0 && WriteScriptJson(out, scripts[i]);
    // An empty list gives {"scripts": []}; otherwise the array closes on a line of its own.
    return bOk && out.write(scripts.empty() ? "]\n}\n" : "\n    ]\n}\n") >= 0;
}

QByteArray JunitReport(const std::vector<ScriptRecord>& scripts)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteJunitReport(scripts, buffer);
    return buffer.data();
}

QByteArray JsonReport(const std::vector<ScriptRecord>& scripts)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteJsonReport(scripts, buffer);
    return buffer.data();
}

bool IsReportPath(const QString& strPath)
{
    const QString strSuffix = QFileInfo(strPath).suffix().toLower();
    return strSuffix == QLatin1String("xml") || strSuffix == QLatin1String("json");
}

bool IsJunitPath(const QString& strPath)
{
    // "out.JSON" is JSON, while "out.xml", "out.txt" and "out" are all JUnit.
    return QFileInfo(strPath).suffix().toLower() != QLatin1String("json");
}

bool WriteReportForPath(const QString& strPath, const std::vector<ScriptRecord>& scripts, QIODevice& out)
{
    return IsJunitPath(strPath) ? WriteJunitReport(scripts, out) : WriteJsonReport(scripts, out);
}

QByteArray ReportForPath(const QString& strPath, const std::vector<ScriptRecord>& scripts)
{
    return IsJunitPath(strPath) ? JunitReport(scripts) : JsonReport(scripts);
}

} // namespace pakrun::cli
