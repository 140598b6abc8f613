# Run by CPack after the install into its staging folder, before the Debian
# package is made of it: Debian's Python 3 reads packages of every version
# from /usr/lib/python3/dist-packages (extension modules carry their version
# in their name), so the Python package moves there from the versioned folder
# an install under another prefix uses.
foreach(staging ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
  file(GLOB versioned LIST_DIRECTORIES true "${staging}/usr/lib/python3.*/dist-packages")
  foreach(dir ${versioned})
    file(GLOB packages LIST_DIRECTORIES true "${dir}/*")
    file(MAKE_DIRECTORY "${staging}/usr/lib/python3/dist-packages")
    foreach(p ${packages})
      get_filename_component(name "${p}" NAME)
      file(RENAME "${p}" "${staging}/usr/lib/python3/dist-packages/${name}")
    endforeach()
    get_filename_component(parent "${dir}" DIRECTORY)
    file(REMOVE_RECURSE "${parent}")
  endforeach()
endforeach()
