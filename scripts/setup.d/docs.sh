# Sourced by scripts/setup.sh: what the module guide (make docs) and its browser test need:
# numpy, matplotlib and soundfile for the pictures, Chromium, its driver and Selenium for the test.
for p in python3-numpy python3-matplotlib python3-soundfile chromium chromium-driver python3-selenium; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
