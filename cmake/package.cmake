# The release package, made by `cmake --build <tree> --target package`: a
# .tar.gz from the native tree, a .zip from the Win32 tree.
#
#   install/  exactly what the installation directory holds, because
#             install.bat copies every file of it into the exec directory:
#             orvinst, the six stages, the node runner orvnode, the
#             signature door orvsig (it reads orvand.cfg beside it),
#             taglines.orv, the Synchronet 3 module orvedit.js (and doscmd
#             on POSIX)
#   tools/    the sysop tools orvcheck and orvview
#   sysop-guide.txt  the sysop's guide, with CR LF line ends on Windows
#   share/man/man1/  the manual pages (POSIX only)

# Folders 0755, files 0644 and programs 0755, whatever the packer's umask:
# a folder that others may write to would let them put a program of the
# wrapper's names into install/, which install.bat copies into the exec
# directory.
set(orv_folder_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${orv_folder_permissions})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${orv_folder_permissions})

# What is installed and packed goes without its symbol table, as
# `cmake --install --strip` would do it; the build tree's programs, which the
# tests run, keep theirs.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")
install(TARGETS orvinst orvnode orvsig ${ORV_STAGES} DESTINATION install)
install(FILES samples/taglines.orv modules/orvedit.js DESTINATION install)
install(TARGETS orvcheck orvview DESTINATION tools)

if(WIN32)
  configure_file(docs/sysop-guide.md sysop-guide.txt @ONLY NEWLINE_STYLE WIN32)
  install(FILES ${CMAKE_BINARY_DIR}/sysop-guide.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS doscmd DESTINATION install)
  install(FILES docs/sysop-guide.md DESTINATION . RENAME sysop-guide.txt)
  # The pages carry the release's version.
  foreach(page orvinst.1 orvnode.1 orvsig.1 orvview.1 doscmd.1)
    configure_file(man/${page} man/${page} @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/man/${page} DESTINATION share/man/man1)
  endforeach()
  # orvcheck's page takes its rules from orvcheck's own table.
  set(orvcheck_page ${CMAKE_BINARY_DIR}/man/orvcheck.1)
  configure_file(man/orvcheck.1 ${orvcheck_page}.in @ONLY)
  add_custom_command(OUTPUT ${orvcheck_page}
    COMMAND orvcheck_manual ${orvcheck_page}.in ${orvcheck_page}
    DEPENDS orvcheck_manual ${orvcheck_page}.in)
  add_custom_target(orvcheck_page ALL DEPENDS ${orvcheck_page})
  install(FILES ${orvcheck_page} DESTINATION share/man/man1)
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_PACKAGE_NAME orvandel)
set(CPACK_PACKAGE_VENDOR "Orvandel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Signatures and taglines for the BBS message editor")
set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
include(CPack)
