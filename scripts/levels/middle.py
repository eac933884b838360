"""middle"""
from .plan import Mark, Plan  # noqa: F401

PLANS = []
