# make docs: the module guide's pictures and sounds, drawn by Debian's python3 with numpy,
# matplotlib and soundfile. (Its test in a browser needs the browser group too.)
packages+=(python3 python3-numpy python3-matplotlib python3-soundfile)
