# pevro_gzip_file(FILE): a build rule for FILE.gz, next to FILE, compressed as
# Debian compresses manual pages and changelogs (gzip -9n: best compression,
# no file name or time stamp in the header, so the bytes depend on FILE
# alone). A target in the calling folder must depend on FILE.gz.
find_program(PEVRO_GZIP gzip REQUIRED)

function(pevro_gzip_file file)
  add_custom_command(
    OUTPUT ${file}.gz
    COMMAND ${PEVRO_GZIP} -9 -n -f -k ${file}
    DEPENDS ${file}
    VERBATIM)
endfunction()
