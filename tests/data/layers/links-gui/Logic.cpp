// A source for the fixture library; the configure never compiles it.
