# The exported interface: device objects and their workers, search and poll, printable ports.
target_sources(dorn PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dorni.cpp
  ${CMAKE_CURRENT_LIST_DIR}/classes/broadcast.cpp
  ${CMAKE_CURRENT_LIST_DIR}/classes/dornclass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/classes/dornthreads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/classes/enumpp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/classes/memprobe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/classes/turnqueue.cpp)
target_include_directories(dorn PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/classes)
target_link_libraries(dorn PUBLIC winmsg PRIVATE serialmap)
# The library must be unloadable (unloading deletes the devices left alive): no STB_GNU_UNIQUE
# symbols, which would pin it in memory.
target_compile_options(dorn PRIVATE -fno-gnu-unique)
