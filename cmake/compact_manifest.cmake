# cmake -DIN=manifest.xml -DOUT=compact.xml -P compact_manifest.cmake
# The manifest as the module carries it: without comments and without the
# white space between elements, which Windows does not read.
file(READ ${IN} text)
string(REGEX REPLACE "<!--[^>]*-->" "" text "${text}")
string(REGEX REPLACE ">[ \t\r\n]+<" "><" text "${text}")
string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
string(STRIP "${text}" text)
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
