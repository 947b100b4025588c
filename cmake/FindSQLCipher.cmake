# Imported target SQLCipher::SQLCipher carrying the codec define.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PC_SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
if(NOT TARGET SQLCipher::SQLCipher)
  add_library(SQLCipher::SQLCipher INTERFACE IMPORTED)
  target_link_libraries(SQLCipher::SQLCipher INTERFACE PkgConfig::PC_SQLCIPHER)
  target_compile_definitions(SQLCipher::SQLCipher INTERFACE SQLITE_HAS_CODEC)
endif()
set(SQLCipher_FOUND TRUE)
