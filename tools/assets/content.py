"""What the pack says and shows: the words, numbers, colours and prompts.

tools/voice-check reads these tables too, so the recogniser is held to the
same texts.
"""

WORDS = ["Apple", "Ball", "Cat", "Dog", "Elephant", "Frog", "Grapes", "Hen",
         "Ice Cream", "Jug", "Kite", "Lion", "Monkey", "Nose", "Orange", "Pot",
         "Queen", "Rocket", "Sun", "Tap", "Umbrella", "Violin", "Well",
         "Xylophone", "Yo Yo", "Zebra"]

# What the voice says for a word where the spelling on screen reads oddly.
SPOKEN_WORD = {"Yo Yo": "Yo-yo", "Ice Cream": "Ice cream"}

# The picture of each word: an emoji, or the name of a drawing below.
WORD_ART = {
    "Apple": "\U0001F34E", "Ball": "\u26BD", "Cat": "\U0001F431",
    "Dog": "\U0001F436", "Elephant": "\U0001F418", "Frog": "\U0001F438",
    "Grapes": "\U0001F347", "Hen": "\U0001F414", "Ice Cream": "\U0001F366",
    "Jug": "draw:jug", "Kite": "\U0001FA81", "Lion": "\U0001F981",
    "Monkey": "\U0001F412", "Nose": "\U0001F443", "Orange": "\U0001F34A",
    "Pot": "\U0001F372", "Queen": "\U0001F478", "Rocket": "\U0001F680",
    "Sun": "\U0001F31E", "Tap": "draw:tap", "Umbrella": "\u2602",
    "Violin": "\U0001F3BB", "Well": "draw:well", "Xylophone": "draw:xylophone",
    "Yo Yo": "\U0001FA80", "Zebra": "\U0001F993",
}

NUMBER_WORDS = ["One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight",
                "Nine", "Ten", "Eleven", "Twelve", "Thirteen", "Fourteen",
                "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen",
                "Twenty"]

WHITE_PAINT, BLACK_PAINT = "#FAFAFA", "#2A2A2A"

# Colour quiz. Button b (1..10) shows COLOURS[b - 1]. Picture p (1..10) shows
# an object of the colour of button ANSWER[p - 1]; the game's answer table
# holds the same numbers.
COLOURS = [  # (name, face colour)
    ("orange", "#FF8A1C"), ("pink", "#FF79C0"), ("purple", "#9B59F0"),
    ("red", "#F03A3A"), ("brown", "#9A5B2E"), ("white", WHITE_PAINT),
    ("yellow", "#FFD21F"), ("black", BLACK_PAINT), ("green", "#34B845"),
    ("blue", "#2F7BFF"),
]
ANSWER = [3, 9, 7, 7, 9, 1, 4, 10, 4, 10]
COLOUR_OBJECTS = [  # (spoken name, emoji), picture 1..10
    ("bunch of grapes", "\U0001F347"), ("frog", "\U0001F438"), ("banana", "\U0001F34C"),
    ("chick", "\U0001F424"), ("broccoli", "\U0001F966"),
    ("carrot", "\U0001F955"), ("apple", "\U0001F34E"), ("car", "\U0001F699"),
    ("strawberry", "\U0001F353"), ("cap", "\U0001F9E2"),
]

# Bright colours for keys and cards, in rainbow order.
RAINBOW = ["#FF5A5F", "#FF9F1C", "#FFC21A", "#43C465", "#1FC1C1", "#3D8BFF",
           "#9A5BF5", "#FF5FB0"]


# The spoken prompts of the quizzes, and the line the parents' gate says
# when it opens: (file, text).
PROMPTS = [
    ("Select The Right Image.mp3", "Select the right image."),
    ("How many.mp3", "How many"),
    ("Do you See.mp3", "do you see?"),
    ("what color of the.mp3", "What color is the"),
    # The comma gives the line a breath after "Please".
    ("Ask_A_Grown_Up.mp3", "Please, ask a grown-up to help."),
]
# Syllables of each prompt, for its pace (tools/voice-check counts them
# again with the recogniser's dictionary).
PROMPT_SYLLABLES = {
    "Select The Right Image.mp3": 6, "How many.mp3": 3, "Do you See.mp3": 3,
    "what color of the.mp3": 5, "Ask_A_Grown_Up.mp3": 7,
}
