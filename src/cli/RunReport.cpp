#include "cli/RunReport.h"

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
    for (qsizetype i = 0; i < strOut.size(); ++i) {
        const char16_t c = strOut[i].unicode();
        const bool bControl = c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
        bool bLoneSurrogate = false;
        if (QChar::isHighSurrogate(c))
            bLoneSurrogate = i + 1 >= strOut.size() || !strOut[i + 1].isLowSurrogate();
        else if (QChar::isLowSurrogate(c))
            bLoneSurrogate = i == 0 || !strOut[i - 1].isHighSurrogate();
        if (bControl || bLoneSurrogate || c == 0xFFFE || c == 0xFFFF)
            strOut[i] = QChar(QChar::ReplacementCharacter);
    }
    return strOut;
}

/// The <failure> or <error> of a script that did not finish.
void WriteProblem(QXmlStreamWriter& xml, const ScriptRecord& script)
{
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
    xml.writeAttribute(QStringLiteral("name"), XmlText(QFileInfo(script.strFile).fileName()));
    xml.writeAttribute(QStringLiteral("file"), XmlText(script.strFile));
    xml.writeAttribute(QStringLiteral("time"), QString::number(Seconds(script), 'f', 3));
    if (script.eOutcome != EScriptOutcome::Finished)
        WriteProblem(xml, script);
    xml.writeTextElement(QStringLiteral("system-out"), XmlText(script.strLog));
    xml.writeEndElement();
}

/// A number of milliseconds with at most three decimals.
double RoundMs(double dMs)
{
    return std::round(dMs * 1000.0) / 1000.0;
}

QJsonObject StepJson(const StepRecord& step)
{
    return QJsonObject{
        {QStringLiteral("line"), step.nLine},
        {QStringLiteral("command"), step.strCommand},
        {QStringLiteral("status"), step.status ? QJsonValue(*step.status) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("bytes"), step.nBytes},
        {QStringLiteral("ms"), RoundMs(step.dMs)},
    };
}

QJsonObject ScriptJson(const ScriptRecord& script)
{
    QJsonArray steps;
    for (const StepRecord& step : script.steps)
        steps.append(StepJson(step));
    QJsonValue error(QJsonValue::Null);
    if (script.error) {
        error = QJsonObject{
            {QStringLiteral("line"), script.error->nLine ? QJsonValue(*script.error->nLine) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("message"), script.error->strMessage},
        };
    }
    return QJsonObject{
        {QStringLiteral("file"), script.strFile},
        {QStringLiteral("device"), script.strDevice},
        {QStringLiteral("settings"), script.strSettings},
        {QStringLiteral("outcome"), OutcomeName(script.eOutcome)},
        {QStringLiteral("exit"), script.nExit},
        {QStringLiteral("started"), IsoTime(script.started)},
        {QStringLiteral("ended"), IsoTime(script.ended)},
        {QStringLiteral("error"), error},
        {QStringLiteral("steps"), steps},
    };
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

QByteArray JunitReport(const std::vector<ScriptRecord>& scripts)
{
    int nFailures = 0;
    int nErrors = 0;
    double dSeconds = 0;
    for (const ScriptRecord& script : scripts) {
        if (script.eOutcome == EScriptOutcome::Timeout || script.eOutcome == EScriptOutcome::Cancelled)
            ++nFailures;
        else if (script.eOutcome != EScriptOutcome::Finished)
            ++nErrors;
        dSeconds += Seconds(script);
    }
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("testsuites"));
    xml.writeStartElement(QStringLiteral("testsuite"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("pakrun"));
    xml.writeAttribute(QStringLiteral("tests"), QString::number(scripts.size()));
    xml.writeAttribute(QStringLiteral("failures"), QString::number(nFailures));
    xml.writeAttribute(QStringLiteral("errors"), QString::number(nErrors));
    xml.writeAttribute(QStringLiteral("time"), QString::number(dSeconds, 'f', 3));
    if (!scripts.empty())
        xml.writeAttribute(QStringLiteral("timestamp"), scripts.front().started.toUTC().toString(Qt::ISODate));
    for (const ScriptRecord& script : scripts)
        WriteTestCase(xml, script);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QByteArray JsonReport(const std::vector<ScriptRecord>& scripts)
{
    QJsonArray array;
    for (const ScriptRecord& script : scripts)
        array.append(ScriptJson(script));
    return QJsonDocument(QJsonObject{{QStringLiteral("scripts"), array}}).toJson(QJsonDocument::Indented);
}

bool IsReportPath(const QString& strPath)
{
    const QString strSuffix = QFileInfo(strPath).suffix().toLower();
    return strSuffix == QLatin1String("xml") || strSuffix == QLatin1String("json");
}

QByteArray ReportForPath(const QString& strPath, const std::vector<ScriptRecord>& scripts)
{
    if (QFileInfo(strPath).suffix().toLower() == QLatin1String("json"))
        return JsonReport(scripts);
    return JunitReport(scripts);
}

} // namespace pakrun::cli
