"""The one kind of failure of the guide's build: a line naming what is missing or wrong."""


class GuideError(Exception):
    pass
