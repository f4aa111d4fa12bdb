# Box2D for the native build: Debian's 2.4.1 built from its source package with the
# profiling timer compiled out (the packaged library reads the clock several times
# in every step), cached under ~/.cache by scripts/box2d-lib.sh. Where the source
# package cannot be had (no deb-src lines, no network) the system's libbox2d-dev,
# the same version with the timer, is used instead.
option(TWINKISS_BOX2D_FROM_SOURCE "Build Box2D from Debian's source package without its timer" ON)
set(_box2d_prefix "")
if(TWINKISS_BOX2D_FROM_SOURCE)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/box2d-lib.sh
    OUTPUT_VARIABLE _box2d_prefix ERROR_VARIABLE _box2d_err RESULT_VARIABLE _box2d_rc
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _box2d_rc EQUAL 0)
    message(WARNING "Box2D from source failed, using the system's (with its timer):\n${_box2d_err}")
    set(_box2d_prefix "")
  elseif(_box2d_err)
    message(STATUS "${_box2d_err}")
  endif()
endif()
# Found afresh at every configure: the cached folder may be the other choice's.
unset(box2d_DIR CACHE)
if(_box2d_prefix)
  find_package(box2d 2.4.1 EXACT REQUIRED PATHS ${_box2d_prefix} NO_DEFAULT_PATH)
  message(STATUS "Box2D without its timer: ${_box2d_prefix}")
else()
  find_package(box2d 2.4.1 EXACT REQUIRED)
endif()
