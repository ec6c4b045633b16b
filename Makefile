# Ghostline: `make play` builds and runs the game, `make test` builds and passes the tests.
# Both first install the Debian packages the project needs (when run as root) and configure.

BUILD_DIR ?= build/release
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# Debian 12 packages the build, the tests and the game need.
PACKAGES := build-essential cmake pkg-config clang clang-format libclang-rt-14-dev git \
	libgtest-dev libgmock-dev libbenchmark-dev \
	libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev \
	libgl-dev libegl-dev libgl1-mesa-dri libglx-mesa0 \
	libfontconfig-dev libharfbuzz-dev fonts-noto-cjk \
	liblua5.4-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev ca-certificates \
	libgps-dev xvfb xauth xdg-utils \
	libsqlite3-dev libosmium2-dev libopencv-dev opencv-data \
	libtesseract-dev tesseract-ocr-eng tesseract-ocr-chi-tra \
	libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev \
	libv4l-dev

.PHONY: all deps configure build play test test-asan bench fuzz format format-check clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
		if [ "$$(id -u)" = 0 ]; then \
			echo "Installing: $$missing"; \
			DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
		else \
			echo "Missing Debian packages. Install them with:"; \
			echo "  sudo apt-get install -y $$(echo $$missing)"; \
			exit 1; \
		fi; \
	fi

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	$(BUILD_DIR)/app/ghostline $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

test-asan:
	$(MAKE) test BUILD_DIR=build/asan CMAKE_FLAGS="-DGHOSTLINE_SANITIZE=ON -DGHOSTLINE_BENCH=OFF"

bench: build
	$(BUILD_DIR)/bench/ghostline-bench $(ARGS)

fuzz: deps
	cmake -S . -B build/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DGHOSTLINE_FUZZ=ON -DBUILD_TESTING=OFF -DGHOSTLINE_BENCH=OFF
	cmake --build build/fuzz -j $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, naming the files and lines, when a tracked source is not as clang-format writes it.
format-check: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build
