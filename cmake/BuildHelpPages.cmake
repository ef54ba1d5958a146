# Turns the manual and the hints page (Markdown in docs/) into self-contained HTML pages with the
# pictures they show copied beside them, ready to be installed together into one folder.
#   cmake -DCMARK=<cmark-gfm> -DDOCS=<docs folder> -DOUTPUT=<folder> -DVERSION=<x.y.z> -P BuildHelpPages.cmake
cmake_minimum_required (VERSION 3.22)

foreach (variable CMARK DOCS OUTPUT VERSION)
    if (NOT ${variable})
        message (FATAL_ERROR "BuildHelpPages: ${variable} is not set")
    endif()
endforeach()

file (REMOVE_RECURSE "${OUTPUT}")
file (MAKE_DIRECTORY "${OUTPUT}")
file (READ "${CMAKE_CURRENT_LIST_DIR}/help-page.html.in" template)

foreach (page manual hints)
    execute_process (
        COMMAND "${CMARK}" --extension table --extension autolink --extension strikethrough --to html
                "${DOCS}/${page}.md"
        OUTPUT_VARIABLE body
        RESULT_VARIABLE failed)
    if (failed)
        message (FATAL_ERROR "BuildHelpPages: ${CMARK} could not convert ${DOCS}/${page}.md")
    endif()

    # The page's title is its first heading.
    string (REGEX MATCH "<h1>([^<]*)</h1>" heading "${body}")
    set (title "${CMAKE_MATCH_1}")

    # Links between the pages point at the installed HTML, not the Markdown sources.
    string (REPLACE "href=\"manual.md" "href=\"manual.html" body "${body}")
    string (REPLACE "href=\"hints.md" "href=\"hints.html" body "${body}")

    # Every picture the page shows goes beside it; a picture that is missing stops the build.
    string (REGEX MATCHALL "src=\"[^\":/]+\\.png\"" pictures "${body}")
    foreach (picture ${pictures})
        string (REGEX REPLACE "src=\"([^\"]+)\"" "\\1" picture "${picture}")
        if (NOT EXISTS "${DOCS}/${picture}")
            message (FATAL_ERROR "BuildHelpPages: ${page}.md shows ${picture}, which is not in ${DOCS}")
        endif()
        file (COPY "${DOCS}/${picture}" DESTINATION "${OUTPUT}")
    endforeach()

    string (REPLACE "@TITLE@" "${title}" html "${template}")
    string (REPLACE "@VERSION@" "${VERSION}" html "${html}")
    string (REPLACE "@BODY@" "${body}" html "${html}")
    file (WRITE "${OUTPUT}/${page}.html" "${html}")
endforeach()
