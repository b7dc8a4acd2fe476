# The desktop id is the reverse of the update page's host followed by the program name
# (https://vantro.example.org gives org.example.vantro.Vantro).
string(REGEX REPLACE "^[a-z]+://([^/:]+).*$" "\\1" VANTRO_WEB_HOST "${VANTRO_WEB_ADDRESS}")
string(REPLACE "." ";" vantro_host_parts "${VANTRO_WEB_HOST}")
list(REVERSE vantro_host_parts)
list(JOIN vantro_host_parts "." vantro_reversed_host)
set(VANTRO_APP_ID "${vantro_reversed_host}.Vantro" CACHE STRING "Desktop and AppStream id of the window")
