# What makes dist/Halvox.dll a release: its version block, a build that gives
# the same bytes from any folder, and dist/Halvox-<version>.zip beside it.
# Included by CMakeLists.txt after the Halvox target exists (Windows build).

# The one place that holds the version number.
file(STRINGS "${PROJECT_SOURCE_DIR}/VERSION" halvoxVersion LIMIT_COUNT 1 REGEX "^[0-9]+\\.[0-9]+\\.[0-9]+$")
if(NOT halvoxVersion)
    message(FATAL_ERROR "VERSION must hold one line MAJOR.MINOR.PATCH")
endif()
string(REPLACE "." ";" versionParts "${halvoxVersion}")
list(GET versionParts 0 versionMajor)
list(GET versionParts 1 versionMinor)
list(GET versionParts 2 versionPatch)
set(HALVOX_VERSION "${halvoxVersion}")

# --- Version resource (id 1, VERSIONINFO)
enable_language(RC)
target_sources(Halvox PRIVATE "${PROJECT_SOURCE_DIR}/src/plugin/version.rc")
set_property(SOURCE "${PROJECT_SOURCE_DIR}/src/plugin/version.rc" APPEND PROPERTY COMPILE_DEFINITIONS
    HALVOX_VERSION=${halvoxVersion}
    HALVOX_VERSION_MAJOR=${versionMajor}
    HALVOX_VERSION_MINOR=${versionMinor}
    HALVOX_VERSION_PATCH=${versionPatch})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/VERSION")

# --- Reproducible bytes
# Time stamps: the last commit that changed a build input (anything outside
# releases/), unless the caller fixes one with SOURCE_DATE_EPOCH; one script
# says which, for this build and for the release tier's check. The linker
# writes it into the PE header and the export table.
execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/tools/sourceDateEpoch.sh"
    OUTPUT_VARIABLE sourceDateEpoch OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE epochResult ERROR_QUIET)
if(NOT epochResult EQUAL 0 OR NOT sourceDateEpoch MATCHES "^[0-9]+$")
    message(WARNING "No commit time and no SOURCE_DATE_EPOCH: time stamps are 0")
    set(sourceDateEpoch 0)
endif()
# A changed commit time relinks and rezips; an unchanged one leaves the file alone.
set(epochFile "${CMAKE_BINARY_DIR}/sourceDateEpoch.txt")
file(CONFIGURE OUTPUT "${epochFile}" CONTENT "${sourceDateEpoch}\n")
set_property(TARGET Halvox APPEND PROPERTY LINK_DEPENDS "${epochFile}")
set_property(TARGET Halvox PROPERTY CXX_LINKER_LAUNCHER
    "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${sourceDateEpoch}")
# The linker's automatic base is a hash of the output's path, so it changed
# with the build folder: the preferred base is fixed instead.
target_link_options(Halvox PRIVATE -Wl,--image-base=0x6A000000)
# Source paths: none of the checkout's folder reaches the output.
target_compile_options(Halvox PRIVATE "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")

# --- Release zip
set(releaseZip "${HALVOX_DIST_DIR}/Halvox-${halvoxVersion}.zip")
set(releaseInputs
    "${PROJECT_SOURCE_DIR}/docs/authors-guide.md"
    "${PROJECT_SOURCE_DIR}/LICENSE"
    "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
set(releaseTools
    "${PROJECT_SOURCE_DIR}/tools/makeReleaseZip.sh"
    "${PROJECT_SOURCE_DIR}/tools/makeGuideHtml.sh"
    "${PROJECT_SOURCE_DIR}/tools/guidePage.py"
    "${PROJECT_SOURCE_DIR}/tools/authorsChangelog.sh")
# The guide page embeds them (made by `make pictures`).
file(GLOB guidePictures CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/pictures/*.png")
add_custom_command(OUTPUT "${releaseZip}"
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/makeReleaseZip.sh" "${releaseZip}" "${sourceDateEpoch}"
            "${halvoxVersion}" "$<TARGET_FILE:Halvox>" ${releaseInputs}
    DEPENDS Halvox ${releaseInputs} ${releaseTools} ${guidePictures} "${epochFile}"
    COMMENT "Release zip ${releaseZip}"
    VERBATIM)
add_custom_target(releaseZip ALL DEPENDS "${releaseZip}")
