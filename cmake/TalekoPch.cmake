# Precompiled headers for the targets that build windows. The standard library and Qt Widgets headers
# most of their files include are compiled once, by a target of their own that compiles nothing else
# and links Qt Widgets alone, so the header is ready early in a build and no window target waits for
# another to make it; every window target reuses it. They are all static libraries linking Qt Widgets
# with the project's flags, so their compile options match (-Winvalid-pch tells if one ever stops
# matching: the compiler then reads the headers itself).
set(TALEKO_QT_PCH_HEADERS
  <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <string> <string_view>
  <vector>
  <QApplication> <QCheckBox> <QComboBox> <QDir> <QFile> <QFileInfo> <QGroupBox> <QHBoxLayout>
  <QHeaderView> <QImage> <QLabel> <QLineEdit> <QLocale> <QObject> <QProgressBar> <QPushButton>
  <QSplitter> <QString> <QStringList> <QTimer> <QVBoxLayout> <QWidget>)

function(taleko_qt_pch)
  if(NOT TARGET taleko_qt_pch)
    add_library(taleko_qt_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/taleko_qt_pch.cpp)
    target_link_libraries(taleko_qt_pch PRIVATE Qt6::Widgets)
    target_precompile_headers(taleko_qt_pch PRIVATE ${TALEKO_QT_PCH_HEADERS})
    target_compile_options(taleko_qt_pch PRIVATE -Winvalid-pch)
  endif()
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM taleko_qt_pch)
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endforeach()
endfunction()
