# Precompiled Qt headers (PAKRUN_PCH, used by scripts/test.sh): the Qt headers that the
# sources include are compiled once per build tree and reused by every target on Qt, which
# otherwise parses them again for each of its files (most of a file's compile time).
#
# Two hosts compile them: pakrun_qt_core_pch (Qt Core) for the targets without widgets, and
# pakrun_qt_widgets_pch (Core, Gui, Widgets, Network, SerialPort) for those with widgets.
# GCC takes a precompiled header only where every macro it was compiled with is defined alike,
# and where no macro defined since is named in it. So the hosts define only what every target
# on Qt defines (the global definitions and Qt's QT_NO_DEBUG), none of the module macros
# (QT_CORE_LIB, QT_WIDGETS_LIB...), which only Qt Test's headers name, and Qt Test's headers
# stay out: one header then serves libraries, programs and tests, whatever modules each links.
# A header that no longer fits is an error of the build (-Winvalid-pch with -Werror), never
# a silent slow-down.

option(PAKRUN_PCH "Precompile the Qt headers once for all targets on Qt" OFF)

set(PAKRUN_PCH_QT_CORE_HEADERS
  <QtGlobal> <QAbstractEventDispatcher> <QBuffer> <QByteArray> <QCoreApplication> <QDateTime>
  <QDeadlineTimer> <QDir> <QElapsedTimer> <QEvent> <QEventLoop> <QFile> <QFileDevice> <QFileInfo>
  <QHash> <QIODevice> <QJsonArray> <QJsonDocument> <QJsonObject> <QLibraryInfo> <QList> <QLocale>
  <QObject> <QPointer> <QProcess> <QRandomGenerator> <QRegularExpression> <QSaveFile>
  <QScopeGuard> <QSet> <QSettings> <QSize> <QSocketNotifier> <QStandardPaths> <QString>
  <QStringDecoder> <QStringEncoder> <QStringList> <QTemporaryDir> <QTemporaryFile> <QThread>
  <QTimer> <QTranslator> <QUrl> <QXmlStreamReader> <QXmlStreamWriter> <QtMath>)
set(PAKRUN_PCH_QT_WIDGETS_HEADERS
  ${PAKRUN_PCH_QT_CORE_HEADERS}
  <QHostAddress> <QTcpServer> <QTcpSocket> <QSerialPort> <QSerialPortInfo>
  <QClipboard> <QCloseEvent> <QDesktopServices> <QFont> <QFontDatabase> <QGuiApplication> <QIcon>
  <QIntValidator> <QKeyEvent> <QPaintEvent> <QPainter> <QPainterPath> <QPixmap> <QRadialGradient>
  <QSyntaxHighlighter> <QTextBlock> <QTextCharFormat> <QTextCursor> <QTextDocument> <QTextLayout>
  <QAbstractButton> <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox>
  <QDockWidget> <QFileDialog> <QFormLayout> <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView>
  <QLabel> <QLineEdit> <QMainWindow> <QMdiArea> <QMdiSubWindow> <QMenu> <QMenuBar> <QMessageBox>
  <QPlainTextDocumentLayout> <QPlainTextEdit> <QPushButton> <QRadioButton> <QScrollBar>
  <QSpinBox> <QStatusBar> <QStyle> <QToolBar> <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>)

# pakrun_pch_add_host(NAME HEADERS MODULE...): the target NAME that compiles HEADERS with the
# include folders of the Qt MODULEs, the options Qt asks of its users, and QT_NO_DEBUG where
# Qt defines it, but none of the modules' own macros.
function(pakrun_pch_add_host strName strHeaders)
  set(strSource ${CMAKE_CURRENT_BINARY_DIR}/${strName}.cpp)
  file(CONFIGURE OUTPUT ${strSource} CONTENT "// compiles the precompiled header of ${strName}\n")
  add_library(${strName} STATIC ${strSource})
  foreach(strModule IN LISTS ARGN)
    target_include_directories(${strName} SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::${strModule},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_compile_options(${strName} PRIVATE $<TARGET_PROPERTY:Qt6::Core,INTERFACE_COMPILE_OPTIONS>)
  target_compile_definitions(${strName} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  set_target_properties(${strName} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_precompile_headers(${strName} PRIVATE ${${strHeaders}})
endfunction()

# pakrun_pch_links(VAR TARGET): VAR is TARGET and every target that it links, directly or
# through the targets it links (Qt's own included), as their names stand in the link lists.
function(pakrun_pch_links strVar strTarget)
  set(strSeen)
  set(strQueue ${strTarget})
  while(strQueue)
    list(POP_FRONT strQueue strCurrent)
    if(strCurrent IN_LIST strSeen OR NOT TARGET ${strCurrent})
      continue()
    endif()
    list(APPEND strSeen ${strCurrent})
    get_target_property(strLinks ${strCurrent} LINK_LIBRARIES)
    get_target_property(strInterface ${strCurrent} INTERFACE_LINK_LIBRARIES)
    foreach(strLink IN LISTS strLinks strInterface)
      # $<LINK_ONLY:x> and the like: the target inside counts as linked.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" strLink "${strLink}")
      if(strLink AND NOT strLink MATCHES "NOTFOUND$")
        list(APPEND strQueue ${strLink})
      endif()
    endforeach()
  endwhile()
  set(${strVar} ${strSeen} PARENT_SCOPE)
endfunction()

# pakrun_pch_targets(VAR DIR): VAR is every target of DIR and the folders below it.
function(pakrun_pch_targets strVar strDir)
  get_property(strTargets DIRECTORY ${strDir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(strSubdirs DIRECTORY ${strDir} PROPERTY SUBDIRECTORIES)
  foreach(strSubdir IN LISTS strSubdirs)
    pakrun_pch_targets(strBelow ${strSubdir})
    list(APPEND strTargets ${strBelow})
  endforeach()
  set(${strVar} ${strTargets} PARENT_SCOPE)
endfunction()

# pakrun_precompile_qt_headers(): with PAKRUN_PCH, every compiled target of the project on
# Qt reuses the header of its kind. Called last, when every target is known.
function(pakrun_precompile_qt_headers)
  if(NOT PAKRUN_PCH OR NOT PAKRUN_BUILD_QT)
    return()
  endif()
  pakrun_pch_add_host(pakrun_qt_core_pch PAKRUN_PCH_QT_CORE_HEADERS Core)
  pakrun_pch_add_host(pakrun_qt_widgets_pch PAKRUN_PCH_QT_WIDGETS_HEADERS
                      Core Gui Widgets Network SerialPort)
  pakrun_pch_targets(strTargets ${PROJECT_SOURCE_DIR})
  foreach(strTarget IN LISTS strTargets)
    get_target_property(strType ${strTarget} TYPE)
    if(NOT strType MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR strTarget MATCHES "^pakrun_qt_.*_pch$")
      continue()
    endif()
    pakrun_pch_links(strLinks ${strTarget})
    if("Qt6::Widgets" IN_LIST strLinks AND "Qt6::Network" IN_LIST strLinks
       AND "Qt6::SerialPort" IN_LIST strLinks)
      target_precompile_headers(${strTarget} REUSE_FROM pakrun_qt_widgets_pch)
    elseif("Qt6::Core" IN_LIST strLinks)
      target_precompile_headers(${strTarget} REUSE_FROM pakrun_qt_core_pch)
    endif()
  endforeach()
endfunction()
