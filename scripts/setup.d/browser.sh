# The tests in headless Chromium (make test-native: the module guide; make test-web: the
# playground): Chromium, its driver and Selenium for the guide, python3-websocket for the
# playground's DevTools connection, numpy to compare the samples.
packages+=(chromium chromium-driver python3 python3-selenium python3-websocket python3-numpy)
