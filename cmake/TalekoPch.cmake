# Precompiled headers for the targets that build windows. The standard library and Qt Widgets headers
# most of their files include are compiled once, with the first target named, and that header is
# reused by the others: every one of them is a static library linking Qt Widgets with the project's
# flags, so their compile options match (-Winvalid-pch tells if one ever stops matching).
set(TALEKO_QT_PCH_HEADERS
  <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <string> <string_view>
  <vector>
  <QApplication> <QCheckBox> <QComboBox> <QDir> <QFile> <QFileInfo> <QGroupBox> <QHBoxLayout>
  <QHeaderView> <QImage> <QLabel> <QLineEdit> <QLocale> <QObject> <QProgressBar> <QPushButton>
  <QSplitter> <QString> <QStringList> <QTimer> <QVBoxLayout> <QWidget>)

function(taleko_qt_pch)
  set(owner "")
  foreach(target IN LISTS ARGN)
    if(owner STREQUAL "")
      target_precompile_headers(${target} PRIVATE ${TALEKO_QT_PCH_HEADERS})
      set(owner ${target})
    else()
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endforeach()
endfunction()
