#pragma once
// The body of a GUI test program's main(): one CPakrunApp on the offscreen platform (unless
// QT_QPA_PLATFORM names another), the texts in one language, and the settings and the data
// folder (kept logs) in a temporary folder, so that no user's recent files, port map or logs
// are touched.

#include <QtTest>

#include <functional>

namespace pakrun::test {

/// Runs one test object of a GUI test program; its QTest::qExec status.
using GuiTestSuite = std::function<int(int argc, char** argv)>;

/// The suite of a test class T.
template <class T>
int RunTestObject(int argc, char** argv)
{
    T test;
    return QTest::qExec(&test, argc, argv);
}

/// Starts the application with the texts in pszLanguage ("ja" or "en") and runs suites in
/// order; 0 when every one passed.
int RunGuiTests(int argc, char** argv, const char* pszLanguage, const QList<GuiTestSuite>& suites);

} // namespace pakrun::test
