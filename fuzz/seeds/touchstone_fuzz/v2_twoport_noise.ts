[Version] 2.0
# GHz S DB R 75
[Number of Ports] 2
[Two-Port Data Order] 21_12
[Number of Frequencies] 2
[Number of Noise Frequencies] 1
[Reference] 75 75
[Network Data]
1 -20 10 -6 -30 -6 -30 -20 10
2 -21 12 -6.5 -40 -6.5 -40 -21 12
[Noise Data]
1 1.2 .5 30 .3
[End]
