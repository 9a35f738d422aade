# cmake -DDIR=path -P freshdir.cmake: DIR emptied (created when missing).
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
