#pragma once
// One step of the help's script: a box to show, a part of the board to frame, or orders for
// the demonstration's two sides, at a time of the demonstration.
class CKibHelpStep {
public:
    int m_title = -1; // language string numbers, -1 none
    int m_text = -1;
    int m_time = 0; // ms of demonstration time
    int m_argument = -1;
    int m_type = 0;
    int m_sequence = 0; // position in the order of creation, from 0
};
